# The routine bodies of the 10-bit 4:2:2 family compile in this many shards.
vorel_routine_shards(ycbcr10_422 families/ycbcr10_422/routine_types.h families/ycbcr10_422/routines.def 6)
