"""The walk through of docs/PYTHON.md runs as written: its shell line with this build's voltaris-cli,
its Python blocks one after the other in one namespace (with a stand-in for matplotlib where it is
not installed: the plots are the reader's, the calls before them are ours)."""

import os
import re
import shlex
import subprocess
import sys
import types

import pytest

DOC = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "PYTHON.md")


def walk_through():
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    section = text.split("## A walk through", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```(python|sh)\n(.*?)```", section, re.S)


class _Anything:
    """Takes every call and attribute, as far as the walk through uses matplotlib."""

    def __getattr__(self, name):
        return _Anything()

    def __call__(self, *args, **kwargs):
        return _Anything()

    def __iter__(self):
        return iter((_Anything(), _Anything()))


def matplotlib_or_stand_in(monkeypatch):
    try:
        import matplotlib
        matplotlib.use("Agg")
    except ImportError:
        pyplot = types.ModuleType("matplotlib.pyplot")
        pyplot.__getattr__ = lambda name: _Anything()
        package = types.ModuleType("matplotlib")
        package.pyplot = pyplot
        monkeypatch.setitem(sys.modules, "matplotlib", package)
        monkeypatch.setitem(sys.modules, "matplotlib.pyplot", pyplot)


def test_the_walk_through_runs(tmp_path, monkeypatch, cli):
    matplotlib_or_stand_in(monkeypatch)
    monkeypatch.chdir(tmp_path)
    blocks = walk_through()
    assert [kind for kind, _ in blocks].count("python") >= 5
    namespace = {}
    for kind, code in blocks:
        if kind == "sh":
            for line in code.strip().splitlines():
                args = shlex.split(line)
                assert args[0] == "voltaris-cli", line
                cli(*args[1:])
        else:
            exec(compile(code, DOC, "exec"), namespace)
    assert len(namespace["log"]) == 10
    assert namespace["report"]["runs"][0]["complete"]
