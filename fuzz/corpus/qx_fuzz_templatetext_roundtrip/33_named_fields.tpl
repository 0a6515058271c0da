#!KEVORA
ABS(1,1) Serial("1","9",1,1,zero,1,9,"sn1")
ABS(1,10) Serial("0009 ","0001",1,2,zero,0,9,"sn2",ON)
ABS(1,20) Prompt(10,"4142","pn1",1,ON)
ABS(1,30) Prompt(5,"ab","pn2")
ABS(1,40) BEG_TEXTCOMP(uid="blk2") "Lot " Serial("1","9",1,1,zero,1,9,"sn3") " " Date(dd.mm.yy,"dt1") END_TEXTCOMP
SetDay("dy:Mo:Tu") ABS(1,50) Date(dn,"dt2",offset=3d)
SetWday("wd:Monday:Di:") ABS(1,60) Date(xn,"dt3")
SetYear("yr:MMXX:") SETMONTH("m:Jan:") ABS(1,70) Date(yn.mn,"dt4",offset=2m)
ABS(1,80) Time(hh:mm,"tm1",offset=2h)
ABS(1,90) BEG_TEXTCOMP(uid="blk3") Shift("C",6:00,"A",14:00,"B",22:00,"C") END_TEXTCOMP
