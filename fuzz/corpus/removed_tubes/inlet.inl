TubeOD, .75 
Removed,-3.5 ,  11.9375 
Unpaired, 1.5 , -2 
PassBalance, 0 ,  .9375 
TubeCount, 544 
Layout, 24422 , 9A515CC1FF5DE4EF
