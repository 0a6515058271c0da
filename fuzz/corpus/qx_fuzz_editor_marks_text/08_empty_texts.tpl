#!KEVORA
ABS(1,1) "" ABS(1,5) """" ABS(1,9) "a""b"
