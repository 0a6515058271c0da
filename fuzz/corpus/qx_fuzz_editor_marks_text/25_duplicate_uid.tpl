#!KEVORA
ABS(1,1) LINE(uid="same",0,0:1,1)
ABS(2,2) LINE(uid="same",0,0:2,2)
