# The routine bodies of the 8-bit R'G'B' family compile in this many shards.
vorel_routine_shards(rgb8 families/rgb8/routine_types.h families/rgb8/routines.def 6)
