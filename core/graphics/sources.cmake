list(APPEND QX_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CTransMatrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PProjection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPlane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CEllipsoid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGraphPrimitive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGraphVector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGraphSpline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGraphArc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGraphPolygon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OutlineOffset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGraphShape.cpp)
