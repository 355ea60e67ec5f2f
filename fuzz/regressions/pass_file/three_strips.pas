Passes, 2 
Arrangement, Ribbon
TubeCount, 364 
Strip, Vertical, x , .625 , 0 
Strip, Vertical, x , .625 , 0 
Strip, Vertical, x , .625 , 0 
