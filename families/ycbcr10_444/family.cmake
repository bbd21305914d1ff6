# The routine bodies of the 10-bit 4:4:4 family compile in this many shards.
vorel_routine_shards(ycbcr10_444 families/ycbcr10_444/routine_types.h families/ycbcr10_444/routines.def 4)
