#!KEVORA
ABS(1,1) Shift("early",6:00,"A",14:00,"Beta",22:00,"C")
