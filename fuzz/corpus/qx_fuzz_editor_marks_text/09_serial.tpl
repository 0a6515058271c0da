#!KEVORA
ABS(1,1) Serial("1","9",1,1,zero,1,9)
ABS(1,10) Serial("0009 ","0001",1,2,zero,0,9,"sn")
