"""Building the program builds everything it loads or ships.

CI builds every target, so a library the program opens by name at run time (or a file of
the program folder it ships) is there in CI even when building `brevix` alone, as
`scripts/run` does, leaves it out. These tests configure the tree as `scripts/run` does,
in a folder of their own, and read CMake's build graph from its file-API answer.
"""

import json
import os
import pathlib
import re
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("BREVIX_SOURCE_DIR", "../..")).resolve()
CMAKE = os.environ.get("BREVIX_CMAKE", "cmake")
CLIENT = "client-brevix-tests"
PROGRAM = "brevix"

# Folders of the source tree that are not the program's.
NOT_PROGRAM = ("tests", "bench")
LOAD_BY_NAME = re.compile(r'LoadLibrary\("([^"]+)\.dll"\)', re.IGNORECASE)


def not_program_folder(relative):
    first = pathlib.PurePosixPath(relative).parts[:1]
    return bool(first) and first[0] in NOT_PROGRAM


def configure_as_run_script(build):
    """Configures the tree into build with scripts/run's options and the file-API query;
    CMake writes the answer when it generates."""
    query = build / ".cmake" / "api" / "v1" / "query" / CLIENT
    query.mkdir(parents=True)
    (query / "codemodel-v2").write_text("")
    command = [CMAKE, "-S", str(SOURCE), "-B", str(build), "-G", "Ninja",
               "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBREVIX_SANITIZE=OFF",
               "-DBREVIX_TESTS=OFF", "-DBREVIX_BENCH=OFF"]
    # The compilers of the build folder that runs the tests.
    for language in ("C", "CXX"):
        if compiler := os.environ.get(f"BREVIX_{language}_COMPILER"):
            command.append(f"-DCMAKE_{language}_COMPILER={compiler}")
    # Seconds on an idle machine; the limit only ends a configure that hangs, so it lies far
    # above what a loaded machine takes (below the test's own limit, so that it says so).
    done = subprocess.run(command, capture_output=True, text=True, timeout=1200)
    if done.returncode != 0:
        raise AssertionError(f"configuring failed:\n{done.stdout}\n{done.stderr}")


class BuildGraph:
    """The targets of the build folder's one configuration, by id."""

    def __init__(self, build):
        reply = build / ".cmake" / "api" / "v1" / "reply"
        indexes = sorted(reply.glob("index-*.json"))
        if not indexes:
            raise AssertionError(f"CMake wrote no file-API answer into {reply}")
        index = json.loads(indexes[-1].read_text())
        model_file = index["reply"][CLIENT]["codemodel-v2"]["jsonFile"]
        model = json.loads((reply / model_file).read_text())
        configuration = model["configurations"][0]
        folders = [d["source"] for d in configuration["directories"]]
        self.targets = {}
        for entry in configuration["targets"]:
            target = json.loads((reply / entry["jsonFile"]).read_text())
            target["folder"] = folders[entry["directoryIndex"]]
            self.targets[entry["id"]] = target
        self.by_name = {t["name"]: t for t in self.targets.values()}

    def closure(self, name):
        """Names of every target that building `name` builds."""
        seen, todo = set(), [self.by_name[name]["id"]]
        while todo:
            target = self.targets[todo.pop()]
            for dependency in target.get("dependencies", []):
                if dependency["id"] not in seen:
                    seen.add(dependency["id"])
                    todo.append(dependency["id"])
        return {self.targets[i]["name"] for i in seen}

    def program_targets(self):
        """Targets of the program's folders that put files into the program folder: its
        executables and shared libraries there, and the build steps that write into it."""
        result = {}
        for target in self.targets.values():
            if target.get("isGeneratorProvided") or not_program_folder(target["folder"]):
                continue
            artifacts = [a["path"] for a in target.get("artifacts", [])]
            if target["type"] == "UTILITY" or any(p.startswith("bin/") for p in artifacts):
                result[target["name"]] = artifacts
        return result


def names_loaded_by_program(source):
    """The library files the program's own code opens by name ("X.dll" is bin/X.so)."""
    names = set()
    for folder, subfolders, files in os.walk(source):
        here = pathlib.Path(folder)
        # Not the test and benchmark folders, build folders, packages or the history.
        subfolders[:] = [d for d in subfolders
                         if not (here == source and d in NOT_PROGRAM) and not d.startswith(".")
                         and d != "node_modules" and not (here / d / "CMakeCache.txt").exists()]
        for file in files:
            if file.endswith((".cpp", ".h")):
                text = (here / file).read_text(errors="replace")
                names.update(m.group(1) + ".so" for m in LOAD_BY_NAME.finditer(text))
    return names


class ProgramDependencies(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory(prefix="brevix-graph-") as folder:
            build = pathlib.Path(folder)
            configure_as_run_script(build)
            cls.graph = BuildGraph(build)
        cls.built_with_program = cls.graph.closure(PROGRAM)

    def test_every_library_loaded_by_name_is_built_with_the_program(self):
        loaded = names_loaded_by_program(SOURCE)
        self.assertTrue({"winio.so", "PCI-Dask.so", "Tralux.so", "dmbcd.so"} <= loaded, loaded)
        makers = {}
        for name, artifacts in self.graph.program_targets().items():
            for artifact in artifacts:
                makers[pathlib.PurePosixPath(artifact).name.lower()] = name
        missing = []
        for library in sorted(loaded):
            maker = makers.get(library.lower())
            if maker is None:
                missing.append(f"{library} (no target of the program's folders builds it)")
            elif maker not in self.built_with_program:
                missing.append(f"{library} (target {maker})")
        self.assertEqual(missing, [], f"building {PROGRAM} leaves out what it loads")

    def test_everything_the_program_folder_ships_is_built_with_the_program(self):
        shipped = set(self.graph.program_targets()) - {PROGRAM}
        self.assertTrue({"brevix-send", "brevix_fonts", "Quellon"} <= shipped, shipped)
        self.assertEqual(sorted(shipped - self.built_with_program), [],
                         f"building {PROGRAM} leaves these out of the program folder")


if __name__ == "__main__":
    unittest.main()
