#!KEVORA
ABS(1,1) # position
LINE( # no uid here
0,0:4,4)
# trailing comment "with quotes"
ABS(1,5) Serial("1","9",1,1,zero,1,9 # comment
)
