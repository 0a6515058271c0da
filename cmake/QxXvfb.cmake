# The X server of the tests that run on the X platform (the workflow scenarios' "workflow-x11",
# the e2e screenshots, the run.sh smoke test): Xvfb through xvfb-run, a display of its own with
# a cookie. Two of Xvfb's defaults cost time a desktop's X server never costs, so they are off:
# - its reset when the last client leaves: it compiles its keyboard map again (a forked
#   xkbcomp), and the next client's connection waits for that (0.3 s on a quiet machine,
#   seconds under load); a desktop's session keeps clients connected, so it never resets;
# - its GLX extension, which loads Mesa's software renderer (and LLVM) at each start (0.5 s):
#   nothing of ours draws through OpenGL, and Qt's X plug-in loads its GLX part only for an
#   OpenGL window.
find_program(QX_XVFB_RUN xvfb-run)
set(QX_XVFB_SERVER_ARGS "-screen 0 1600x1200x24 -noreset -extension GLX")
