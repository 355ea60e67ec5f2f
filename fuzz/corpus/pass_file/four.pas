Passes, 4 
Arrangement, Quadrant
TubeCount, 552 
Split, Horizontal,  0 ,  .625 ,  1 
Strip, Vertical,  0 ,  .625 ,  1 
Layout, 24764 , 22279064E1757439
