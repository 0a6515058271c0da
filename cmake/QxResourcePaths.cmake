# Run after rcc (qx_add_resources): the comments above each file's data name it relative to
# the checkout (QX_ROOT, with its slash) in QX_FILE.
file(READ "${QX_FILE}" text)
string(REPLACE "// ${QX_ROOT}" "// " text "${text}")
file(WRITE "${QX_FILE}" "${text}")
