# The routine bodies of the 8-bit 4:4:4 family (312 routines) compile in this many shards.
vorel_routine_shards(ycbcr8_444 families/ycbcr8_444/routine_types.h families/ycbcr8_444/routines.def 8)
