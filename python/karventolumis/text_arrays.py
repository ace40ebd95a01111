"""Arrays of words kept as small integers: each element is an index into a short table of
texts, so that the statuses and notes of ten million points hold no Python object per
point. They print, index, iterate and compare as numpy arrays of str objects do."""

import numpy as np
from numpy.lib.mixins import NDArrayOperatorsMixin


def smallest_index_type(count):
    """The narrowest unsigned integer type that numbers ``count`` table entries."""
    for dtype in (np.uint8, np.uint16, np.uint32):
        if count <= np.iinfo(dtype).max + 1:
            return dtype
    return np.uint64


class TextArray(NDArrayOperatorsMixin):
    """An array of texts: ``table[index]`` element by element, made only when asked.

    Behaves as the numpy array of str objects it stands for (``np.asarray`` gives that
    array): ``repr`` and ``print`` show it, indexing a single element gives its str and a
    slice gives a TextArray, iteration, ``len``, ``shape``, ``tolist()``, ``in`` and every
    numpy function and comparison work on the texts. ``==`` and ``!=`` against one str
    compare the indexes, without making the texts.
    """

    __slots__ = ("index", "table")

    def __init__(self, index, table):
        self.index = np.asarray(index)
        self.table = np.asarray(table, dtype=object)

    # The array of the texts: one reference per element to the table's str objects.
    def __array__(self, dtype=None, copy=None):
        texts = self.table[self.index]
        return texts if dtype is None else texts.astype(dtype)

    def _texts(self):
        return self.table[self.index]

    def _equal_to(self, text):
        """Where the elements are ``text``, by the table entries that are."""
        matching = np.flatnonzero(self.table == text)
        if matching.size == 1:
            return self.index == matching[0]
        return np.isin(self.index, matching)

    def __array_ufunc__(self, ufunc, method, *inputs, **kwargs):
        if method == "__call__" and ufunc in (np.equal, np.not_equal) and not kwargs \
                and len(inputs) == 2:
            first, second = inputs
            if isinstance(first, TextArray) and isinstance(second, str):
                mask = first._equal_to(second)
            elif isinstance(second, TextArray) and isinstance(first, str):
                mask = second._equal_to(first)
            else:
                mask = None
            if mask is not None:
                return mask if ufunc is np.equal else ~mask
        inputs = tuple(x._texts() if isinstance(x, TextArray) else x for x in inputs)
        if "out" in kwargs:
            kwargs["out"] = tuple(x._texts() if isinstance(x, TextArray) else x
                                  for x in kwargs["out"])
        return getattr(ufunc, method)(*inputs, **kwargs)

    def __array_function__(self, function, types, args, kwargs):
        def plain(value):
            if isinstance(value, TextArray):
                return value._texts()
            if isinstance(value, (list, tuple)):
                return type(value)(plain(v) for v in value)
            return value
        return function(*plain(args), **{k: plain(v) for k, v in kwargs.items()})

    def __getitem__(self, key):
        if isinstance(key, TextArray):
            key = key._texts()
        index = self.index[key]
        if isinstance(index, np.ndarray):
            return TextArray(index, self.table)
        return self.table[index]

    def __setitem__(self, key, value):
        raise TypeError("a TextArray is read-only; np.array(texts) gives a copy that is not")

    def __iter__(self):
        if self.index.ndim == 0:
            raise TypeError("iteration over a 0-d array")
        if self.index.ndim == 1:
            table = self.table
            return (table[i] for i in self.index)
        return (TextArray(row, self.table) for row in self.index)

    def __len__(self):
        return len(self.index)

    def __contains__(self, text):
        if isinstance(text, str):
            return bool(self._equal_to(text).any())
        return text in self._texts()

    def __bool__(self):
        return bool(self._texts())

    def __repr__(self):
        return repr(self._texts())

    def __str__(self):
        return str(self._texts())

    __hash__ = None

    @property
    def shape(self):
        return self.index.shape

    @property
    def ndim(self):
        return self.index.ndim

    @property
    def size(self):
        return self.index.size

    @property
    def dtype(self):
        return np.dtype(object)

    @property
    def T(self):
        return TextArray(self.index.T, self.table)

    def ravel(self, order="C"):
        return TextArray(self.index.ravel(order), self.table)

    def flatten(self, order="C"):
        return TextArray(self.index.flatten(order), self.table)

    def reshape(self, *shape, **kwargs):
        return TextArray(self.index.reshape(*shape, **kwargs), self.table)

    def copy(self):
        return TextArray(self.index.copy(), self.table)

    def tolist(self):
        return self._texts().tolist()

    def item(self, *args):
        return self.table[self.index.item(*args)]

    def astype(self, dtype, **kwargs):
        return self._texts().astype(dtype, **kwargs)

    def __getattr__(self, name):
        # Any other array method (sum, nonzero, argsort, ...) on the texts. Private names
        # are not delegated: copying and pickling look them up before the slots are set.
        if name.startswith("_") or name in TextArray.__slots__:
            raise AttributeError(name)
        return getattr(self._texts(), name)

    def __reduce__(self):
        return (TextArray, (self.index, self.table))
