#!KEVORA
SetDay(":Mo:Tu") ABS(1,1) Date(dn) SetWday("wd:Monday:Di:") ABS(1,5) Date(xn)
