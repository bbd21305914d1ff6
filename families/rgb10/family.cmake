# The routine bodies of the 10-bit R'G'B' family compile in this many shards.
vorel_routine_shards(rgb10 families/rgb10/routine_types.h families/rgb10/routines.def 2)
