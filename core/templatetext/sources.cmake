# Template text language (part of qx_core).
list(APPEND QX_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Latin1ToUtf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeywordTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CParserLexer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CParseContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmitItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StructureStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayerScripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FillStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeometryStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogoStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlyphItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PendingStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXmlTemplateTextParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXmlTemplateTextParserShapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXmlTemplateTextParserText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXmlTemplateTextParserCodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXmlTemplateTextParserOrder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFixParser.cpp
)
