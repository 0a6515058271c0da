#!KEVORA
ABS(1,1) BEG_TEXTCOMP(uid="blk1") "Lot " Serial("1","9",1,1,zero,1,9) " " Date(dd.mm.yy) END_TEXTCOMP
