#!/usr/bin/env python3
"""The Debian package as a player gets it.

    package_test.py --deb-dir DIR --source SOURCE_DIR [--lintian]

DIR holds the one quillmere_*.deb that cpack built from this build. The package must hold
the engine, the bundled content (every file of content/ and nothing else of it), the desktop
entry, the icons, the manual page and the copyright file, and depend on the packages of
the libraries the engine links. Unpacked with dpkg -x into a scratch root, the engine runs
from there: it finds its content in ../share/games/quillmere, passes --check, and saves
where the player may write: under the scratch data folder while the tree is read-only
(read back by a second run), inside the game's folder while the tree is writable.

The read-only runs use the real rule, the permission to write: as root, whom permissions
do not stop, the engine runs as the user nobody (setpriv); as anyone else, the unpacked
tree loses its write bits.

With --lintian, runs lintian on the package instead and fails on any error it reports
(warnings are printed); exits 77 (skipped) when lintian is not installed.
"""
import argparse
import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

NOBODY = 65534
ENGINE = "usr/games/quillmere"
SHARE = "usr/share/games/quillmere"
ICON_SIZES = (16, 32, 48, 64, 128, 256)

ARGS = None


def the_deb():
    found = glob.glob(os.path.join(ARGS.deb_dir, "quillmere_*.deb"))
    if len(found) != 1:
        raise AssertionError("expected one package in %s, found %s" % (ARGS.deb_dir, found))
    return found[0]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout


def content_files():
    """Every file of content/, as the package's paths."""
    root = os.path.join(ARGS.source, "content")
    files = set()
    for folder, _, names in os.walk(root):
        for name in names:
            relative = os.path.relpath(os.path.join(folder, name), root)
            files.add(os.path.join(SHARE, relative))
    return files


def bundled_games():
    """The GAME names of content/games/*/main.txt in load order (by folder name)."""
    games = []
    for main in sorted(glob.glob(os.path.join(ARGS.source, "content", "games", "*", "main.txt"))):
        with open(main) as text:
            name = re.search(r"^\[([^\]]+)\]", text.read(), re.MULTILINE)
        games.append((name.group(1), os.path.basename(os.path.dirname(main))))
    return games


def packages_of_linked_libraries(engine):
    """The package of each shared library the engine names (its NEEDED entries, not what
    those load in turn), found where the loader finds it and then through dpkg -S."""
    needed = re.findall(r"^\s*NEEDED\s+(\S+)$", run(["objdump", "-p", engine]), re.MULTILINE)
    where = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", engine]), re.MULTILINE))
    packages = set()
    for library in needed:
        path = where[library]
        # The database may know a library under /lib or under /usr/lib (merged /usr).
        candidates = [path, path[len("/usr"):] if path.startswith("/usr/") else "/usr" + path]
        for candidate in candidates:
            found = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            if found.returncode == 0:
                packages.add(found.stdout.split(":")[0])
                break
        else:
            raise AssertionError("no package owns " + path)
    return packages


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = the_deb()
        cls.as_nobody = os.geteuid() == 0
        cls.scratch = tempfile.mkdtemp(prefix="quillmere-package-")
        # The user nobody must reach the tree and the scratch folders.
        os.chmod(cls.scratch, 0o755)
        cls.readonly = os.path.join(cls.scratch, "readonly")
        cls.writable = os.path.join(cls.scratch, "writable")
        for tree in (cls.readonly, cls.writable):
            run(["dpkg", "-x", cls.deb, tree])
        if not cls.as_nobody:
            cls.set_write_bits(cls.readonly, False)

    @classmethod
    def tearDownClass(cls):
        if not cls.as_nobody:
            cls.set_write_bits(cls.readonly, True)
        shutil.rmtree(cls.scratch)

    @staticmethod
    def set_write_bits(tree, on):
        for folder, folders, files in os.walk(tree):
            for name in [folder] + [os.path.join(folder, f) for f in folders + files]:
                mode = os.lstat(name).st_mode
                if stat.S_ISLNK(mode):
                    continue
                os.chmod(name, mode | stat.S_IWUSR if on else mode & ~0o222)

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.scratch)
        os.chmod(self.home, 0o755)
        if self.as_nobody:
            os.chown(self.home, NOBODY, NOBODY)

    def engine(self, tree, args, xdg=None):
        """Runs the unpacked engine with HOME in the scratch folder; read-only trees as a
        user who may not write them."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
        if xdg is not None:
            env["XDG_DATA_HOME"] = xdg
        command = [os.path.join(tree, ENGINE)] + args
        if tree == self.readonly and self.as_nobody:
            command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                       "--clear-groups"] + command
        return subprocess.run(command, capture_output=True, text=True, env=env,
                              cwd=self.scratch, timeout=120)

    def input_file(self, text):
        path = os.path.join(self.home, "input.txt")
        with open(path, "w") as out:
            out.write(text)
        os.chmod(path, 0o644)
        return path

    def test_holds_the_engine_its_content_and_what_a_desktop_needs(self):
        listing = run(["dpkg-deb", "-c", self.deb]).splitlines()
        files = {}
        for line in listing:
            fields = line.split()
            if not fields[0].startswith("d"):
                files[fields[-1][len("./"):]] = fields[0]
        expected = content_files() | {
            ENGINE,
            "usr/share/applications/quillmere.desktop",
            "usr/share/man/man6/quillmere.6.gz",
            "usr/share/doc/quillmere/copyright",
            "usr/share/doc/quillmere/changelog.gz",
        } | {"usr/share/icons/hicolor/%dx%d/apps/quillmere.png" % (s, s) for s in ICON_SIZES}
        self.assertEqual(set(files), expected)
        self.assertEqual(files[ENGINE], "-rwxr-xr-x")
        with open(os.path.join(self.writable, "usr/share/applications/quillmere.desktop")) as entry:
            desktop = entry.read()
        self.assertIn("\nExec=/" + ENGINE + "\n", desktop)
        self.assertIn("\nIcon=quillmere\n", desktop)

    def test_depends_on_the_packages_of_the_libraries_it_links(self):
        depends = run(["dpkg-deb", "-f", self.deb, "Depends"])
        declared = {re.match(r"\s*([^\s(|]+)", alternative).group(1)
                    for alternative in re.split(r"[,|]", depends)}
        needed = packages_of_linked_libraries(os.path.join(self.writable, ENGINE))
        self.assertTrue(needed, "ldd found no library")
        self.assertLessEqual(needed, declared)

    def test_checks_its_content_from_the_read_only_tree(self):
        result = self.engine(self.readonly, ["--check"])
        self.assertEqual(result.returncode, 0, result.stderr)
        expected = "ok COMMONS\n" + "".join("ok %s\n" % name for name, _ in bundled_games())
        self.assertEqual(result.stdout, expected)
        self.assertEqual(os.listdir(self.home), [])

    def test_saves_name_the_data_folder_of_a_read_only_tree_and_the_folder_of_a_writable_one(self):
        xdg = os.path.join(self.scratch, "xdg")
        data = os.path.join(self.home, ".local/share")
        inside = os.path.join(self.writable, SHARE)
        cases = [
            (self.readonly, xdg, xdg + "/quillmere"),
            (self.readonly, xdg + "/", xdg + "/quillmere"),
            (self.readonly, None, data + "/quillmere"),
            (self.readonly, "relative/xdg", data + "/quillmere"),
            (self.writable, xdg, inside),
        ]
        for tree, xdg_value, base in cases:
            with self.subTest(tree=tree, xdg=xdg_value):
                result = self.engine(tree, ["--saves"], xdg=xdg_value)
                self.assertEqual(result.returncode, 0, result.stderr)
                expected = "COMMONS %s/common/storage\n" % base + "".join(
                    "%s %s/games/%s/storage\n" % (name, base, folder)
                    for name, folder in bundled_games())
                self.assertEqual(result.stdout, expected)
        self.assertEqual(os.listdir(self.home), [], "--saves creates nothing")

    # The demo's start menu keeps the name typed into it with Storage and greets the player
    # by it in the next run.
    TYPE_NAME = "2 keydown ENTER\n3 keyup ENTER\n6 text Ada\n8 keydown ENTER\n9 keyup ENTER\n"
    KEEP_NAME = "2 keydown ENTER\n3 keyup ENTER\n8 keydown ENTER\n9 keyup ENTER\n"

    def play(self, tree, keys):
        result = self.engine(tree, ["--frames", "20", "--unpaced", "--input",
                                    self.input_file(keys)])
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_a_save_lands_where_the_player_may_write_and_is_read_back(self):
        folder = [folder for name, folder in bundled_games() if name == "MEADOW"][0]
        data = os.path.join(self.home, ".local/share/quillmere/games", folder, "storage")
        cases = [
            (self.readonly, data, os.path.join(self.readonly, SHARE, "games", folder, "storage")),
            (self.writable, os.path.join(self.writable, SHARE, "games", folder, "storage"), data),
        ]
        for tree, saves, elsewhere in cases:
            with self.subTest(tree=tree):
                self.play(tree, self.TYPE_NAME)
                with open(os.path.join(saves, "name")) as saved:
                    self.assertEqual(saved.read(), "Ada")
                self.assertFalse(os.path.exists(elsewhere))
                self.assertEqual(self.play(tree, self.KEEP_NAME), "Welcome back, Ada\n")
                shutil.rmtree(saves)


def lintian():
    if not shutil.which("lintian"):
        print("lintian is not installed: skipped")
        return 77
    report = subprocess.run(["lintian", "--fail-on", "error", "--no-tag-display-limit",
                             the_deb()], capture_output=True, text=True)
    print(report.stdout, end="")
    print(report.stderr, end="", file=sys.stderr)
    return report.returncode


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb-dir", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--lintian", action="store_true")
    ARGS, rest = parser.parse_known_args()
    if ARGS.lintian:
        return lintian()
    tests = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if tests.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
