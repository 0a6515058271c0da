#!/usr/bin/env python3
"""Counts two figures of app/'s structure, for docs/architecture.md.

1. Methods per class: the member functions each class or struct declares in its body in
   a header under app/ (constructors, destructors, operators and overrides count; friends,
   deleted functions and the members of nested classes do not). Classes above 80 and
   above 100 are listed.
2. Singleton look-ups in feature code: calls of `GetInstance()` and `Instance()` in the
   sources under app/ outside app/program/ and the main window (app/mainwindow/),
   declarations and definitions of those functions left out. A call inside a class's own
   file with no receiver is that class's own (`Foo (own)` for a call in Foo.cpp): the class
   keeping its instance, not feature code reaching out; those are counted on a line of
   their own, by class, and not in the figure. The instances kept process-wide for a
   reason docs/architecture.md ("Services") gives are still counted, and listed apart by
   name (KEPT below).
   Look-ups of the text catalogue (`TextCatalog::Instance()`) are counted on a line of
   their own: the catalogue is one read-only table selected at start-up, not wiring
   (docs/architecture.md, "Services"), and feature code takes its texts through the dialog
   layer's text functions (app/ui/controls/ControlText.h).

Plain text in, plain text out: no build, no compiler. Run from the source root:
    python3 tools/structure_count.py [--all] [root]
--all lists every class with its count, and every call's file and line.
"""
import os
import re
import sys

FEATURE_EXCLUDED = ("app/program/", "app/mainwindow/")
# Classes whose instance is a table selected once at start-up rather than wiring.
TEXT_CLASSES = ("TextCatalog",)

# The look-ups kept on purpose: (class called, file or None for every file, short reason).
# Each reason is written out in docs/architecture.md, "Services".
KEPT = (
    ("MessageHub", "app/ui/controls/ControlMessages.cpp", "a control's notification to its dialog: the dialog templates make the controls without arguments; the hub is bound to the event loop, one per process"),
    ("MessageHub", "app/shell/AppServices.cpp", "a test's own set takes the process's hub: bound to the event loop, one per process"),
    ("UiHooks", "app/ui/dbclient/CDatabaseClient.cpp", "CDatabaseClient::GetInstance: the process's client, made over the process's hooks"),
    ("CDirtyFlagRegistry", "app/shell/CLaserStatus.cpp", "CLaserStatus::Instance: the process's laser status, listed in the process's registry"),
    ("UiHooks", "app/ui/controls/EditorLock.cpp", "the dialog base's editor lock: every dialog is made without the services"),
    ("UiHooks", "app/ui/controls/KeyboardExports.cpp", "the edits' keyboard switch: the dialog templates make the edits without arguments"),
)

# Class-scope macros that end without a semicolon.
BARE_MACROS = re.compile(
    r"\b(Q_OBJECT|Q_GADGET|Q_SIGNALS|Q_SLOTS|signals|slots)\b"
    r"|\b(Q_DISABLE_COPY|Q_DISABLE_COPY_MOVE|Q_ENUM|Q_FLAG|Q_PROPERTY|Q_DECLARE_FLAGS|Q_INTERFACES)\s*\([^()]*\)"
)


def strip_code(text):
    """Removes comments, string and character literals and preprocessor lines."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            i = n if end < 0 else end + len(delim) + 2
            out.append('""')
            continue
        if c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isdigit():  # digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def declares_function(head):
    """Whether a member declaration's text (up to its ';' or '{') declares a function."""
    head = head.strip()
    if not head or re.match(r"(friend|using|typedef|static_assert|enum)\b", head):
        return False
    if re.search(r"=\s*delete\s*$", head):
        return False
    head = re.sub(r"\boperator\s*(\(\)|\[\]|[^\w\s(]+|\w+)", "operator_", head)
    depth = 0
    for k, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c == "(" and depth == 0:
            before = head[:k].rstrip()
            m = re.search(r"(~?\w+)$", before)
            if not m:
                return False  # a pointer to a function, a cast
            name = m.group(1)
            # A data member with a braced or parenthesised initialiser comes after '='.
            return "=" not in head[:k] and name not in ("decltype", "alignas", "noexcept", "__attribute__")
        elif c == "=" and depth == 0:
            return False
    return False


def count_classes(text):
    """[(class name, methods)] for every class or struct body in the text."""
    code = BARE_MACROS.sub(" ", strip_code(text))
    results = []
    stack = []  # entries: ["class", name, count] | ["namespace"] | ["other"]
    head_start = 0
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        in_class = bool(stack) and stack[-1][0] == "class"
        if c == "{":
            head = code[head_start:i]
            in_body = any(s[0] == "other" for s in stack)
            m = re.search(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*|alignas\s*\([^)]*\)\s*)*(\w+)(\s+final)?\s*(:[^;{]*)?$", head.strip())
            if not in_body and m and not re.search(r"\benum\s+(class|struct)\b", head) and "(" not in head.split(m.group(0))[0][-1:]:
                stack.append(["class", m.group(2), 0])
            elif not in_body and re.search(r"\bnamespace\b[\w\s:]*$", head.strip()) or re.search(r'extern\s*""\s*$', head.strip()):
                stack.append(["namespace"])
            else:
                if in_class and declares_function(head):
                    stack[-1][2] += 1
                stack.append(["other"])
            head_start = i + 1
        elif c == "}":
            if stack:
                top = stack.pop()
                if top[0] == "class":
                    results.append((top[1], top[2]))
            head_start = i + 1
            # `} name;` after a class body, or the `;` ending a function body's statement.
            j = i + 1
            while j < n and code[j].isspace():
                j += 1
            if j < n and code[j] == ";":
                i = j
                head_start = j + 1
        elif c == ";":
            if in_class and declares_function(code[head_start:i]):
                stack[-1][2] += 1
            head_start = i + 1
        elif c == ":" and in_class:
            head = code[head_start:i].strip()
            if head in ("public", "protected", "private") and not code.startswith("::", i):
                head_start = i + 1
        i += 1
    return results


def kept_reason(rel, receiver):
    """The reason a call is kept, or None."""
    name = receiver.removesuffix(" (own)")
    for cls, where, reason in KEPT:
        if cls == name and (where is None or where == rel):
            return reason
    return None


def singleton_calls(text, own="(own class)"):
    """[(line, class called)] of GetInstance()/Instance() calls, declarations and definitions left out."""
    code = strip_code(text)
    lines = []
    for m in re.finditer(r"\b(GetInstance|Instance)\s*\(\s*\)", code):
        line_start = code.rfind("\n", 0, m.start()) + 1
        before = code[line_start:m.start()]
        after = code[m.end():m.end() + 80].lstrip()
        # A declaration names a return type before the function; a call standing alone as a
        # statement (`CXmlDomTreeHolder::GetInstance();`) has nothing before its receiver.
        returns = re.sub(r"(\w+\s*(::|\.|->)\s*)*$", "", before).strip()
        declaration = re.search(r"(^|\s)static\s", before) or re.match(r"(const\s*)?(override\s*)?(;|\{)", after) \
            and not re.search(r"[=(,!|?]|&&|\breturn\b", before) and returns
        if declaration:
            continue
        receiver = re.search(r"(\w+)\s*(::|\.|->)\s*$", before)
        lines.append((code.count("\n", 0, m.start()) + 1, receiver.group(1) if receiver else own))
    return lines


def main(argv):
    show_all = "--all" in argv
    args = [a for a in argv if a != "--all"]
    root = args[0] if args else "."
    classes = []
    calls = []
    for folder, dirs, files in os.walk(os.path.join(root, "app")):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if not name.endswith((".h", ".cpp")):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if name.endswith(".h"):
                classes += [(count, cls, rel) for cls, count in count_classes(text)]
            if not rel.startswith(FEATURE_EXCLUDED):
                own = os.path.splitext(name)[0] + " (own)"
                calls += [(rel, line, receiver) for line, receiver in singleton_calls(text, own)]
    texts = [call for call in calls if call[2] in TEXT_CLASSES]
    own = [call for call in calls if call[2].endswith(" (own)")]
    calls = [call for call in calls if call[2] not in TEXT_CLASSES and not call[2].endswith(" (own)")]
    classes.sort(key=lambda t: (-t[0], t[1]))
    print(f"classes in app/ headers: {len(classes)}")
    for limit in (100, 80):
        above = [c for c in classes if c[0] > limit]
        print(f"above {limit} methods: {len(above)}")
    for count, cls, rel in classes if show_all else [c for c in classes if c[0] > 80]:
        print(f"  {count:4d}  {cls}  ({rel})")
    print(f"GetInstance()/Instance() calls in app/ outside app/program/ and the main window: {len(calls)}")
    for title, key in (("per class", lambda call: call[2]),
                       ("per folder", lambda call: "/".join(call[0].split("/")[:2]) + "/")):
        tally = {}
        for call in calls:
            tally[key(call)] = tally.get(key(call), 0) + 1
        print(f" {title}:")
        for name, count in sorted(tally.items(), key=lambda t: (-t[1], t[0])):
            print(f"  {count:4d}  {name}")
    kept = {}
    for rel, line, receiver in calls:
        reason = kept_reason(rel, receiver)
        if reason:
            key = (receiver.removesuffix(" (own)"), reason)
            kept[key] = kept.get(key, 0) + 1
    print(f" kept process-wide on purpose (counted above): {sum(kept.values())}")
    for (name, reason), count in sorted(kept.items(), key=lambda t: (-t[1], t[0])):
        print(f"  {count:4d}  {name}: {reason}")
    print(f" left to hand down: {len(calls) - sum(kept.values())}")
    if show_all:
        for rel, line, receiver in calls:
            mark = "  (kept)" if kept_reason(rel, receiver) else ""
            print(f"  {rel}:{line}  {receiver}{mark}")
    tally = {}
    for rel, line, receiver in own:
        tally[receiver.removesuffix(" (own)")] = tally.get(receiver.removesuffix(" (own)"), 0) + 1
    print(f"a class's own instance function called in its own file (not counted above): {len(own)}")
    for name, count in sorted(tally.items(), key=lambda t: (-t[1], t[0])):
        print(f"  {count:4d}  {name}")
    if show_all:
        for rel, line, receiver in own:
            print(f"  {rel}:{line}  {receiver}")
    print(f"text catalogue look-ups (TextCatalog::Instance()) in the same files: {len(texts)}")
    for rel, line, receiver in texts:
        print(f"  {rel}:{line}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
