#!KEVORA
ABS(1,1) Prompt(10,"4142","n",1,ON)
ABS(1,10) Prompt(10,"t","m",1)
ABS(1,20) Prompt(5,"ab")
ABS(1,30) Prompt(5,"ab","k")
