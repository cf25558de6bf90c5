"""The walk through of docs/PYTHON.md runs as written: its shell line with this build's voltaris-cli,
its Python blocks one after the other in one namespace (with a stand-in for matplotlib where it is
not installed: the plots are the reader's, the calls before them are ours), and then the README's
five-line example. The type stubs declare what the module has."""

import os
import re
import shlex
import subprocess
import sys
import types

import pytest

DOC = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "PYTHON.md")
README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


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
    # The README's example reads the log the walk through measured.
    readme = open(README, encoding="utf-8").read().split("\n## Python\n", 1)[1]
    example = re.search(r"```python\n(.*?)```", readme, re.S).group(1)
    assert len(example.strip().splitlines()) == 5
    exec(compile(example, README, "exec"), namespace)
    assert len(namespace["rows"]) == 10


# --- The type stubs agree with the module ----------------------------------------------------------

import ast
import inspect

import voltaris

STUB = os.path.join(os.path.dirname(voltaris.__file__), "__init__.pyi")
# Special methods a class of the module has that its stub must declare too.
SPECIAL = {"__init__", "__enter__", "__exit__", "__iter__", "__next__", "__len__"}


def stub_parameters(node):
    """A stub function's parameters as "name" or "name=default", "*" before keyword-only ones, "*args"."""
    args = node.args
    positional = args.posonlyargs + args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + args.defaults
    out = [a.arg + ("" if d is None else "=" + ast.unparse(d)) for a, d in zip(positional, defaults)]
    if args.vararg:
        out.append("*" + args.vararg.arg)
    elif args.kwonlyargs:
        out.append("*")
        out += [a.arg + ("" if d is None else "=" + ast.unparse(d)) for a, d in zip(args.kwonlyargs, args.kw_defaults)]
    return [p for p in out if p != "self"]


def module_parameters(function):
    """The same from the signature line pybind11 puts at the top of a docstring."""
    line = function.__doc__.lstrip().splitlines()[0]
    inner = re.fullmatch(r"\w+\((.*)\) -> .*", line).group(1)
    out = []
    for part in inner.split(", ") if inner else []:
        name, _, rest = part.partition(":")
        default = rest.partition(" = ")[2]
        out.append(name + ("=" + default if default else ""))
    return [p for p in out if p != "self"]


def stub_classes_and_functions():
    tree = ast.parse(open(STUB, encoding="utf-8").read())
    names = {}
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
    return {k: v for k, v in names.items() if not k.startswith("_")}


def test_the_stubs_declare_what_the_module_has():
    stub = stub_classes_and_functions()
    assert sorted(stub) == sorted(voltaris.__all__)
    for name, node in stub.items():
        thing = getattr(voltaris, name)
        if isinstance(node, ast.FunctionDef):
            assert stub_parameters(node) == module_parameters(thing), name
        if not isinstance(node, ast.ClassDef) or issubclass(thing, BaseException):
            continue
        members = {n: [m for m in node.body if isinstance(m, ast.FunctionDef) and m.name == n]
                   for n in {m.name for m in node.body if isinstance(m, ast.FunctionDef)}}
        # A class made only by the module has an __init__ that raises; its stub declares none.
        special = {n for n in SPECIAL & set(vars(thing)) if (vars(thing)[n].__doc__ or "").startswith(n + "(")}
        wanted = {n for n in dir(thing) if not n.startswith("_")} | special
        assert sorted(members) == sorted(wanted), name
        for member, defs in members.items():
            attribute = inspect.getattr_static(thing, member)
            decorators = {ast.unparse(d) for m in defs for d in m.decorator_list}
            if isinstance(attribute, property):
                assert "property" in decorators, f"{name}.{member}"
                assert (attribute.fset is not None) == (f"{member}.setter" in decorators), f"{name}.{member}"
            else:
                assert not decorators, f"{name}.{member}"
                assert stub_parameters(defs[0]) == module_parameters(attribute), f"{name}.{member}"
