"""Drives the real program on an X display with a window manager, as a user would: keys and
clicks through xdotool, what the windows show read through the accessibility bus (AT-SPI),
and the database read back with sqlite3.

Run by ctest (label x11). The display comes from ORVIKA_TEST_X11_DISPLAY (scripts/test starts
Xvfb and openbox); without it the test is skipped, except under CI where it fails."""

import getpass
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(msg):
    print("FEIL: " + msg, file=sys.stderr)
    sys.exit(1)


def need_display():
    display = os.environ.get("ORVIKA_TEST_X11_DISPLAY")
    if display:
        return display
    if os.environ.get("ORVIKA_TEST_SERVERS") == "1":
        fail("ORVIKA_TEST_X11_DISPLAY is not set (scripts/test starts the display)")
    print("no X display for the test; skipped")
    sys.exit(SKIP)


def wait_for(what, check, timeout=30.0):
    """Polls `check` until it returns something true; a test fails when it never does."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            last = check()
        except Exception as e:  # the accessibility tree changes under us while a window builds
            last = e
        if last and not isinstance(last, Exception):
            return last
        time.sleep(0.1)
    fail("gave up waiting for %s (last: %r)" % (what, last))


class Program:
    def __init__(self, exe, display, profile):
        self.exe = exe
        self.display = display
        self.profile = profile
        self.proc = None
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": display,
            "APPDATA": profile,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LC_ALL": "C.UTF-8",
            "TZ": "Europe/Oslo",
        })
        self.env.pop("QT_ACCESSIBILITY", None)

    # --- the program --------------------------------------------------------------------
    def start(self):
        self.proc = subprocess.Popen([self.exe], env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(self.profile, "orvika.err"), "ab"))
        login = self.window("^Logg på programmet:$")
        self.activate(login)
        self.key("Return")
        main = self.window("^Firmaer$")
        self.activate(main)
        return main

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def quit(self):
        if self.alive():
            # A loaded machine may open the menu after the letter was typed: try again, each
            # time waiting longer for the menu.
            for pause in (0.2, 1.0, 3.0):
                if not self.alive():
                    return
                self.xdo("key", "--clearmodifiers", "--delay", "40", "alt+f")
                time.sleep(pause)
                self.xdo("key", "--clearmodifiers", "--delay", "40", "a")
                try:
                    self.proc.wait(timeout=10)
                    return
                except subprocess.TimeoutExpired:
                    self.xdo("key", "--clearmodifiers", "Escape", "Escape")
            self.proc.kill()
            self.proc.wait()
            fail("the program did not end from Fil › Avslutt")

    def kill(self):
        if self.alive():
            self.proc.kill()
            self.proc.wait()

    def database(self):
        path = os.path.join(self.profile, "Brattoli", "data", "ff2", "orvika.sqlite3")
        con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        return con

    def companies(self):
        with self.database() as con:
            return sorted(r[0] for r in con.execute('SELECT "Navn" FROM "Lever"'))

    def settings(self, section):
        # The user's own settings file is named after the login name in capitals.
        path = os.path.join(self.profile, "Brattoli", "etc", "%s.INI" % getpass.getuser().upper())
        values, current = {}, None
        if not os.path.exists(path):
            return values
        for line in open(path, encoding="cp1252", errors="replace"):
            line = line.strip()
            if line.startswith("["):
                current = line.strip("[]").upper()
            elif current == section.upper() and "=" in line:
                k, v = line.split("=", 1)
                values[k.strip().upper()] = v.strip()
        return values

    # --- the desktop --------------------------------------------------------------------
    def xdo(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""

    def window(self, pattern):
        """The X window whose title matches; the title is what the window manager shows."""
        def find():
            self.check_alive()
            ids = self.xdo("search", "--onlyvisible", "--name", pattern).split()
            return ids[-1] if ids else None
        return wait_for("window " + pattern, find)

    def gone(self, pattern):
        wait_for("window %s to close" % pattern,
                 lambda: not self.xdo("search", "--onlyvisible", "--name", pattern))

    def title(self, wid):
        return self.xdo("getwindowname", wid)

    def activate(self, wid):
        self.xdo("windowactivate", "--sync", wid)
        self.xdo("windowfocus", "--sync", wid)

    def key(self, *keys):
        self.check_alive()
        self.xdo("key", "--clearmodifiers", "--delay", "40", *keys)

    def type(self, text):
        self.check_alive()
        self.xdo("type", "--delay", "40", text)

    def click_at(self, x, y):
        self.xdo("mousemove", "--sync", str(x), str(y))
        self.xdo("click", "1")

    def screenshot(self, name):
        # For looking at, when asked for and ImageMagick is there; nothing is asserted on them.
        folder = os.environ.get("ORVIKA_X11_SCREENSHOTS")
        if folder and shutil.which("import"):
            os.makedirs(folder, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], env=self.env)

    def frame(self, wid):
        """(left, top, right, bottom) of the window with the frame the window manager gave it."""
        info = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True,
                              text=True).stdout
        def value(label):
            m = re.search(label + r":\s+(-?\d+)", info)
            return int(m.group(1)) if m else None
        x, y = value("Absolute upper-left X"), value("Absolute upper-left Y")
        w, h = value("Width"), value("Height")
        if None in (x, y, w, h):
            return None
        ext = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env=self.env,
                             capture_output=True, text=True).stdout
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", ext)
        if not m:
            return None  # not framed yet
        l, r, t, b = (int(g) for g in m.groups())
        return x - l, y - t, x + w + r, y + h + b

    def screen(self):
        w, h = self.xdo("getdisplaygeometry").split()
        return int(w), int(h)

    def active(self):
        return self.xdo("getactivewindow")

    def check_alive(self):
        if self.proc is not None and self.proc.poll() is not None:
            fail("the program ended (exit status %s)" % self.proc.returncode)


class Accessible:
    """The program's windows as the accessibility bus shows them."""

    def __init__(self):
        import pyatspi  # noqa: E402 (only where a display exists)
        self.at = pyatspi

    def app(self):
        for a in self.at.Registry.getDesktop(0):
            if a is not None and a.name == "Orvika":
                return a
        return None

    def find(self, pred, root=None):
        root = root or self.app()
        if root is None:
            return None
        stack = [root]
        while stack:
            n = stack.pop()
            try:
                if pred(n):
                    return n
                stack.extend(n.getChildAtIndex(i) for i in range(n.childCount - 1, -1, -1))
            except Exception:
                continue
        return None

    def named(self, role, name, root=None, showing=True):
        def pred(n):
            if n.getRoleName() != role or n.name != name:
                return False
            return not showing or n.getState().contains(self.at.STATE_SHOWING)
        return self.find(pred, root)

    def focused(self, role, name):
        n = self.named(role, name)
        return n if n is not None and n.getState().contains(self.at.STATE_FOCUSED) else None

    def centre(self, node):
        e = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return e.x + e.width // 2, e.y + e.height // 2

    def text(self, node):
        t = node.queryText()
        return t.getText(0, t.characterCount)

    def list_state(self, name):
        """(rows, marked rows and their first cell, ) of the list with this name."""
        grid = self.named("table", name, showing=False)
        if grid is None:
            return None
        t = grid.queryTable()
        marked = list(t.getSelectedRows())
        cells = [t.getAccessibleAt(r, 0).name for r in marked]
        return t.nRows, marked, cells


def start_accessibility_bus(env):
    # The program joins the accessibility bus only when it is up as the program starts. On a
    # loaded machine the bus answers with its address before its socket is there: wait for it.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           env=env, capture_output=True, text=True)
        m = re.search(r'unix:path=([^,"]+)', r.stdout)
        if r.returncode == 0 and (m is None or os.path.exists(m.group(1))):
            return
        time.sleep(0.2)


def main(argv):
    display = need_display()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        # The accessibility bus needs a session bus: run inside one of our own.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *argv])
    exe, case = argv[1], argv[2]
    profile = tempfile.mkdtemp(prefix="orvika-x11-")
    prog = Program(exe, display, profile)
    start_accessibility_bus(prog.env)
    try:
        CASES[case](prog, Accessible())
    finally:
        prog.kill()
        shutil.rmtree(profile, ignore_errors=True)
    print("ok")
    return 0


# --- cases ------------------------------------------------------------------------------

def marked_is_current(prog, acc, step, expected=None):
    """The list's marked row is the current record: one row, the company in the "Navn" edit,
    at its place in name order, and the list has a row per company and no more."""
    def check():
        prog.check_alive()
        names = prog.companies()
        state = acc.list_state("Firmaliste")
        edit = acc.named("text", "Navn", showing=False)
        if state is None or edit is None:
            return None
        rows, marked, cells = state
        current = acc.text(edit)
        if rows != len(names) or len(marked) != 1:
            return None
        if cells[0] != current or names.index(current) != marked[0]:
            return None
        if expected is not None and current != expected:
            return None
        return (rows, marked, cells, current)
    try:
        return wait_for("the marked row to be the current company after " + step, check, timeout=15)
    except SystemExit:
        print("after %s: list %r, companies %r" % (step, acc.list_state("Firmaliste"), prog.companies()),
              file=sys.stderr)
        raise


def case_register(prog, acc):
    main = prog.start()
    if prog.title(main) != "Firmaer":
        fail("the main window's caption is %r" % prog.title(main))
    wait_for("the company list", lambda: acc.named("table", "Firmaliste"))
    prog.screenshot("01-empty")

    # Letters xdotool types from the keymap alone: others it maps in on the fly, which a
    # loaded machine can lose.
    for name in ["Bravo Bygg", "Alfa Elektro", "Delta Data"]:
        prog.key("F4")
        kind = prog.window("Registrer nytt firma")
        if prog.title(kind) != "Registrer nytt firma":
            fail("the kind window's caption is %r" % prog.title(kind))
        prog.key("Return")
        prog.gone("Registrer nytt firma")
        # Typing starts once the new record's name edit has the focus, as a user waits for
        # the cursor, and the key goes once the name stands there.
        edit = wait_for("the focus in Navn", lambda: acc.focused("text", "Navn"))
        prog.type(name)
        wait_for("%s typed" % name, lambda: acc.text(edit) == name)
        prog.key("F3")
        wait_for(name + " in the database", lambda: name in prog.companies())
        marked_is_current(prog, acc, "saving " + name, name)
    prog.screenshot("02-three")

    # A posting on the ledger page of the current company.
    with prog.database() as con:
        nr = con.execute('SELECT "Nr" FROM "Lever" WHERE "Navn" = ? COLLATE BINARY', ("Delta Data",)).fetchone()[0]
    tab = wait_for("the Kontobok tab", lambda: acc.named("page tab", "Kontobok"))
    prog.click_at(*acc.centre(tab))
    ledger = wait_for("the ledger list", lambda: acc.named("table", "Kontobok"))
    new = wait_for("the ledger's new button", lambda: acc.named("push button", "Ny", root=ledger.parent))
    prog.click_at(*acc.centre(new))
    wait_for("the new posting's row", lambda: acc.list_state("Kontobok")[0] == 1)
    # The sum is the fifth column (number, date, company, name, sum).
    prog.key("Right", "Right", "Right", "Right")
    prog.type("125")
    prog.key("Return")
    save = wait_for("the ledger's save button", lambda: acc.named("push button", "Lagre", root=ledger.parent))
    prog.click_at(*acc.centre(save))

    def posting():
        with prog.database() as con:
            return con.execute('SELECT "NR", "POSTSUM" FROM "POSTER"').fetchall()
    rows = wait_for("the posting in the database", lambda: posting() == [(float(nr), 125.0)] and posting())
    prog.screenshot("03-posting")
    marked_is_current(prog, acc, "the posting", "Delta Data")

    # Back to the company, edit and save it.
    tab = acc.named("page tab", "Navn")
    prog.click_at(*acc.centre(tab))
    edit = wait_for("the Navn edit", lambda: acc.named("text", "Navn"))
    prog.key("F2")
    wait_for("the company in editing", lambda: acc.named("push button", "Lagre") is not None)
    prog.xdo("mousemove", "--sync", *map(str, acc.centre(edit)))
    prog.xdo("click", "1")
    wait_for("the focus in Navn", lambda: acc.focused("text", "Navn"))
    prog.key("End")
    prog.type(" AS")
    wait_for("the name edited", lambda: acc.text(edit) == "Delta Data AS")
    prog.key("F3")
    wait_for("the saved name", lambda: "Delta Data AS" in prog.companies())
    marked_is_current(prog, acc, "saving with F3", "Delta Data AS")

    # Delete with Enter: the question's "Avbryt" has the focus, nothing is deleted.
    prog.key("ctrl+Delete")
    question = prog.window("^Slett$")
    prog.key("Return")
    prog.gone("^Slett$")
    if prog.companies() != ["Alfa Elektro", "Bravo Bygg", "Delta Data AS"]:
        fail("Enter in the delete question changed the companies: %r" % prog.companies())
    marked_is_current(prog, acc, "Enter in the delete question", "Delta Data AS")
    del question, rows
    prog.screenshot("04-after-delete-question")
    prog.quit()


def case_window_place(prog, acc):
    """The window opens where its frame stood when it closed, every time."""
    prog.start()
    # Somewhere the window manager leaves it.
    main = prog.window("^Firmaer$")
    prog.xdo("windowmove", "--sync", main, "300", "200")
    time.sleep(0.3)
    prog.quit()
    first = prog.settings("VINDU-ORVIKA")
    if "TOP" not in first:
        fail("no window position saved: %r" % first)
    for run in range(2):
        prog.start()
        time.sleep(0.5)
        prog.quit()
        again = prog.settings("VINDU-ORVIKA")
        for k in ("LEFT", "TOP", "WIDTH", "HEIGHT"):
            if again.get(k) != first.get(k):
                fail("start %d: %s went from %s to %s" % (run + 2, k, first.get(k), again.get(k)))


def on_screen(prog, wid, what):
    """Waits until the window's frame lies on the screen; the program may move it once the
    window manager has framed it."""
    width, height = prog.screen()
    def check():
        f = prog.frame(wid)
        if f and f[0] >= 0 and f[1] >= 0 and f[2] <= width and f[3] <= height:
            return f
        return None
    try:
        return wait_for(what + " on the screen", check, timeout=10)
    except SystemExit:
        print("%s: frame %r on a %dx%d screen" % (what, prog.frame(wid), width, height),
              file=sys.stderr)
        raise


def from_menu(prog, main, menu, item, pattern):
    """Opens the main window's menu by its key, picks the item by its keys and waits for
    the window whose title matches."""
    prog.activate(main)
    prog.key(menu)
    time.sleep(1.0)  # the menu opens late on a loaded machine
    prog.key(*item)
    return prog.window(pattern)


def close_window(prog, wid, pattern):
    prog.activate(wid)
    prog.key("alt+F4")
    prog.gone(pattern)


def case_screen_fit(prog, acc):
    """Windows opened from the main window's menus stand on the screen, frame and all, and
    the one asked for takes the keyboard."""
    main = prog.start()
    # The document list and its data window, tiled by "Data" (the data window's frame was
    # left out of the sum: it stood a frame's height below the screen).
    prog.key("F4")
    prog.window("Registrer nytt firma")
    prog.key("Return")
    prog.gone("Registrer nytt firma")
    wait_for("the focus in Navn", lambda: acc.focused("text", "Navn"))
    prog.type("Bravo Bygg")
    prog.key("F3")
    wait_for("the company saved", lambda: "Bravo Bygg" in prog.companies())
    docs = from_menu(prog, main, "alt+m", ["d"], "^Dokumenter til ")
    button = wait_for("the Data button", lambda: acc.named("push button", "Data"))
    prog.click_at(*acc.centre(button))
    data = prog.window("^Dokument data$")
    on_screen(prog, data, "Dokument data")
    on_screen(prog, docs, "Dokumenter")
    prog.screenshot("10-documents-tiled")
    close_window(prog, data, "^Dokument data$")
    close_window(prog, docs, "^Dokumenter til ")
    # The reminder note from the menu takes the keyboard.
    note = from_menu(prog, main, "alt+m", ["Down", "Return"], "^HUSK:$")
    wait_for("the note active", lambda: prog.active() == note)
    on_screen(prog, note, "HUSK:")
    close_window(prog, note, "^HUSK:$")
    # The giro window, placed by the program rather than left to the window manager.
    giro = from_menu(prog, main, "alt+e", ["Down", "Return"], "^Utskrift av giroblanketter$")
    on_screen(prog, giro, "Utskrift av giroblanketter")
    prog.screenshot("11-giro")
    close_window(prog, giro, "^Utskrift av giroblanketter$")
    prog.activate(main)
    prog.quit()


CASES = {"register": case_register, "window-place": case_window_place,
         "screen-fit": case_screen_fit}

if __name__ == "__main__":
    sys.exit(main(sys.argv))
