Passes, 6 
Arrangement, Ribbon
TubeCount, 500 
Strip, Horizontal, -10.5 ,  .625 ,  0 
Strip, Horizontal, -5.25 ,  .625 ,  0 
Strip, Horizontal,  0 ,  .625 ,  1 
Strip, Horizontal,  5.25 ,  .625 ,  0 
Strip, Horizontal,  10.5 ,  .625 ,  0 
