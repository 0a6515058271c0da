# Template text language (part of qx_core).
list(APPEND QX_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Latin1ToUtf8.cpp
)
