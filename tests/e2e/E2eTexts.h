#pragma once
// The template texts the scenarios give the main program, in one place: each is also a text
// that must come back from its first store as it is stored again (E2eDecodeTest).
#include <string>

namespace qx::test {

// Scenario 2: two layers, "Top" with the text field and "Bottom" with a rectangle.
inline const std::string kScenarioTemplateText =
    "Layer(\"Top\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-top\")\n"
    "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"a:b Gr\u00f6\u00dfe\" END_TEXTCOMP\n"
    "Layer(\"Bottom\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255,2,\"u-bottom\")\n"
    "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";

// Scenario 6 (Jobrix): two layers, "Top" with a text field and "Bottom" with a rectangle.
inline const std::string kJobrixTemplateText =
    "Layer(\"Top\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-top\")\n"
    "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"Jobrix\" END_TEXTCOMP\n"
    "Layer(\"Bottom\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255,2,\"u-bottom\")\n"
    "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";

// Scenario 11: serial "sn" and the dates "dt" (day.month.year) and "dg" (the GS1 form) in a
// QR code, a Data Matrix, a Code 128 and a DataBar Expanded code. The linear codes have
// spaces as wide as bars (module gap 1: the laser line is thin, nothing to make up for); the
// DataBar data is the element string itself, application identifiers without brackets.
inline const std::string kCodesTemplateText =
    "ABS(5,5) IDMATRIX(QR,V3,L1,M-2,1,) \"QR \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\") \" \" "
    "Date(dd|.|mm|.|yyyy|,\"dt\")\n"
    "ABS(45,5) IDMATRIX(ECC200) \"DM \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\") \" \" "
    "Date(dd|.|mm|.|yyyy|,\"dt\")\n"
    "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) \"C \" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\") \" \" "
    "Date(dd|.|mm|.|yyyy|,\"dt\")\n"
    "ABS(5,65) BC(RSSEXP,0.3,10,10,OFF,NONE,OFF,1,0.5,22) \"0109501101530003\" \"11\" Date(yy|mm|dd|,\"dg\") "
    "\"21\" Serial(\"0041\",\"9999\",1,1,zero,0,9,\"sn\")\n";

// A Code 128 whose data is a prompt of up to 12 characters.
inline const std::string kPromptCodeTemplateText =
    "ABS(5,45) BC(BC128,0.3,10,10,OFF,NONE,OFF,1,2,1) Prompt(12,\"ABCDEFGH\",\"pw\")\n";

}  // namespace qx::test
