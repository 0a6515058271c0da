#!KEVORA
ABS(1,1) Date(dd.mm.yyyy)
ABS(1,10) Date(dd.mm.yyyy,"d1",offset=1w3d)
ABS(1,20) Time(hh:mm)
