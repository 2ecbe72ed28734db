/* A library that leaves a mark when it is loaded at all: its constructor appends a line to the
   file named by VVZ_MARCA. Tests name it where a driver would go and look for the mark. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void marcar(void) {
    const char* arquivo = getenv("VVZ_MARCA");
    if (!arquivo || !*arquivo) return;
    FILE* f = fopen(arquivo, "a");
    if (!f) return;
    fputs("carregada\n", f);
    fclose(f);
}
