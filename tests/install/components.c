/* A program outside the tree, built on the installed headers and the
 * installed component bundle: it opens every component through the stand-in
 * host, asks its version, closes it, and finds nothing left alive. */
#include <stdio.h>
#include <vorel/components.h>
#include <vorel/host_control.h>

/* Each failed check returns its own status, 1 to 6, so the exit code alone tells which check
   stopped the run. */
int main(void) {
  size_t i;
  VorelHostCounters left;
  VorelHostReset();
  for (i = 0; i < VOREL_COMPONENT_COUNT; ++i) {
    const VorelComponent* component = VorelComponentAt(i);
    VorelInstance instance = NULL;
    int32_t version;
    if (component == NULL) return 1;
    /* A zero status is not enough: an open that reports success but leaves the instance NULL also
       counts as a failure. */
    if (VorelHostOpen(component, &instance) != 0 || instance == NULL) {
      fprintf(stderr, "%s does not open\n", component->name);
      return 2;
    }
    /* The version request carries no parameters, hence the count of 0 and the NULL array. */
    version = VorelHostCall(instance, VOREL_REQUEST_VERSION, 0, NULL);
    if (version != VOREL_COMPONENT_VERSION) {
      fprintf(stderr, "%s answers version %ld\n", component->name, (long)version);
      return 3;
    }
    if (VorelHostClose(instance) != 0) return 4;
    /* Any type other than "imdc" and "imco" is printed as a transcoder. */
    printf("%s %s version 0x%lx\n", component->name,
           component->type == VOREL_FOURCC('i', 'm', 'd', 'c')   ? "decompressor"
           : component->type == VOREL_FOURCC('i', 'm', 'c', 'o') ? "compressor"
                                                                 : "transcoder",
           (unsigned long)version);
  }
  /* Valid indexes run from 0 to VOREL_COMPONENT_COUNT - 1, so the first one past the end must give
     NULL. */
  if (VorelComponentAt(VOREL_COMPONENT_COUNT) != NULL) return 5;
  /* Read after the loop has closed each instance and before the second reset, so that whatever a
     component kept still shows. */
  left = VorelHostGetCounters();
  if (left.allocations != 0 || left.handles != 0 || left.registryObjects != 0 || left.instances != 0) {
    fprintf(stderr, "left alive: %lld allocations, %lld handles, %lld objects, %lld instances\n",
            (long long)left.allocations, (long long)left.handles, (long long)left.registryObjects,
            (long long)left.instances);
    return 6;
  }
  VorelHostReset();
  printf("%d components\n", (int)VOREL_COMPONENT_COUNT);
  return 0;
}
