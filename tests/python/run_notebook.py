"""Runs every cell of a notebook, as a reader would, and fails on the first error; so the
notebooks in examples/ cannot rot.

    run_notebook.py NOTEBOOK.ipynb [EXECUTED.ipynb]

The kernel is ipykernel on this very interpreter (with its PYTHONPATH, the build tree's
package under CTest), never a kernel that happens to be installed for the user. The notebook
must be stored without outputs: the repository keeps the text, the test makes the results."""

import os
import pathlib
import sys
import tempfile


def stored_outputs(notebook):
    return [index for index, cell in enumerate(notebook.cells)
            if cell.cell_type == "code" and (cell.outputs or cell.execution_count is not None)]


def main(path):
    with tempfile.TemporaryDirectory() as work:
        # A kernel of our own, for this interpreter, found before any other.
        from ipykernel.kernelspec import write_kernel_spec
        kernels = pathlib.Path(work) / "jupyter" / "kernels"
        write_kernel_spec(str(kernels / "this-python"))
        os.environ["JUPYTER_PATH"] = str(kernels.parent)
        os.environ["MPLBACKEND"] = "module://matplotlib_inline.backend_inline"
        os.environ["PYDEVD_DISABLE_FILE_VALIDATION"] = "1"  # the kernel's debugger's notice

        import nbformat
        from nbclient import NotebookClient

        notebook = nbformat.read(path, as_version=4)
        stored = stored_outputs(notebook)
        if stored:
            print(f"{path}: cells {stored} are stored with outputs: clear them before committing")
            return 1
        client = NotebookClient(notebook, timeout=600, kernel_name="this-python",
                                resources={"metadata": {"path": work}})
        client.execute()  # raises CellExecutionError, with the cell and its traceback
        code = [cell for cell in notebook.cells if cell.cell_type == "code"]
        figures = sum("image/png" in output.get("data", {})
                      for cell in code for output in cell.outputs)
        print(f"{path}: {len(code)} code cells run, {figures} figures drawn")
        if len(sys.argv) > 2:  # an executed copy, to look at
            nbformat.write(notebook, sys.argv[2])
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
