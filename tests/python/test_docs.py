"""The examples in the docstrings, which help() shows a notebook user, give what they say."""

import doctest

import numpy as np

import karventolumis
import karventolumis.solubility


def test_docstring_examples_run_as_written():
    result = doctest.testmod(karventolumis.solubility,
                             extraglobs={"karventolumis": karventolumis, "np": np})
    assert result.attempted >= 4 and result.failed == 0


def test_the_molality_functions_document_their_units():
    for function in (karventolumis.co2_molality, karventolumis.co2_molality_seawater,
                     karventolumis.co2_molality_brine):
        for words in ("mol per kg", "T_C (degrees Celsius", "P_MPa (MPa", "threads", "raise"):
            assert words in function.__doc__, (function.__name__, words)
