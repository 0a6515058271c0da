# Files that cannot share a unity batch with the other files of their target: each defines
# a name of its own (in an anonymous namespace or static) that a neighbour defines too, or
# calls one that a neighbour's using-directive makes ambiguous. By file name, sorted;
# found by compiling each target as one batch (docs/build.md). Replacements of the global
# operator new/delete stay alone too: gcc sees them meet inlined standard code otherwise.
# CSVGPathTagParser.cpp stays alone so that its parser headers (Boost.Spirit) are compiled
# only when it changes.
set(QX_UNITY_EXCLUDED
  AllocationCounter.cpp
  AllocationHook.cpp
  CBarcode.cpp
  CBarcode93.cpp
  CCO2Parameter.cpp
  CCacheDCTest.cpp
  CCirclePath.cpp
  CConveyor.cpp
  CDateOffset.cpp
  CDirectOrder.cpp
  CGraphArc.cpp
  CGraphPrimitive.cpp
  CGraphSpline.cpp
  CHead.cpp
  CInternalTime.cpp
  CNdYAGParameter.cpp
  COrderMap.cpp
  COrderMapAdjustment.cpp
  COrderRealDraw.cpp
  COrderRealPlacement.cpp
  CParameterSet.cpp
  CPolygroup.cpp
  CProductConf.cpp
  CQxConfig.cpp
  CRSSExpanded.cpp
  CSVGPathTagParser.cpp
  CSequentialOrder.cpp
  CTemplate.cpp
  CTrigger.cpp
  CVectorChannelOrder.cpp
  CXmlConfigToLineSetup.cpp
  CXmlDomTreeHolder.cpp
  CXmlLibWrapperQuery.cpp
  CXmlTemplateTextParserCodes.cpp
  CodeStatements.cpp
  DataBarLimitedExpandedTest.cpp
  DbRecordsTest.cpp
  DexvelinBench.cpp
  DxfOracleTest.cpp
  EanUpcTest.cpp
  FillStatements.cpp
  FontImport.cpp
  GeometryStatements.cpp
  HeadTest.cpp
  NumbersTest.cpp
  ObjectNodes.cpp
  ObjectNodesDefaults.cpp
  ObjectNodesLists.cpp
  ObjectNodesTemplateNode.cpp
  OrderClasses.cpp
  OutlineOffsetTest.cpp
  OwnFilesTest.cpp
  PPersistent.cpp
  ProductClasses.cpp
  ProductConfTest.cpp
  PromptTest.cpp
  ReaderAllocationTest.cpp
  RssBits.cpp
  RssComposite.cpp
  SvgPathData.cpp
  SymbologyRegistrationTest.cpp
  TemplateTest.cpp
  TextStatements.cpp
  cTvMathIntersectTest.cpp
  cTvMathLinesTest.cpp
  cTvMathMatrixTest.cpp
)
