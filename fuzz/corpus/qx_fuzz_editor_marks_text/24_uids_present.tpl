#!KEVORA
ABS(1,1) LINE(uid="u1",name="n",1,1:-2,7)
ABS(1,1) BEG_TEXTCOMP(uid="b1",HR,VT) "Z" END_TEXTCOMP
ABS(1,1) POLYGON(uid="p",0,0:10,0::10,10:)
