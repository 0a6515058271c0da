#!KEVORA
LAYER("A",ON,ON,ON,OFF,1,1,1,"","",0,1,0,0,3,)
ABS(1,1) Serial("1","9",1,1,zero,1,9,"sn",)
