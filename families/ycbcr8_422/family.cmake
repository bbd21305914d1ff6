# The routine bodies of the 8-bit 4:2:2 family compile in this many shards.
vorel_routine_shards(ycbcr8_422 families/ycbcr8_422/routine_types.h families/ycbcr8_422/routines.def 6)
