// Preloaded into the updater by the interruption test: every write waits, so that copying a few
// megabytes takes long enough for the test to stop the process in the middle of a copy.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <time.h>
#include <unistd.h>

// A whole file in one call would defeat the wait; callers of these two loop on short counts.
#define MAXIMO_POR_CHAMADA ((size_t)1 << 20)

static long atrasoMs = 20;
static ssize_t (*realWrite)(int, const void*, size_t);
static ssize_t (*realCopyFileRange)(int, off_t*, int, off_t*, size_t, unsigned int);
static ssize_t (*realSendfile)(int, int, off_t*, size_t);

// ISO C has no cast from dlsym's object pointer to a function pointer; the bytes carry over.
static void buscar(void* funcao, size_t tamanho, const char* nome) {
    void* endereco = dlsym(RTLD_NEXT, nome);
    memcpy(funcao, &endereco, tamanho);
}

__attribute__((constructor)) static void iniciar(void) {
    const char* ms = getenv("VVZ_LENTO_MS");
    if (ms) atrasoMs = atol(ms);
    buscar(&realWrite, sizeof realWrite, "write");
    buscar(&realCopyFileRange, sizeof realCopyFileRange, "copy_file_range");
    buscar(&realSendfile, sizeof realSendfile, "sendfile");
    // Only this process is slowed: the package it starts unpacks at full speed.
    unsetenv("LD_PRELOAD");
}

static void esperar(void) {
    const struct timespec t = {atrasoMs / 1000, (atrasoMs % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

ssize_t write(int fd, const void* dados, size_t n) {
    esperar();
    return realWrite(fd, dados, n);
}

ssize_t copy_file_range(int entrada, off_t* posEntrada, int saida, off_t* posSaida, size_t n,
                        unsigned int flags) {
    esperar();
    if (n > MAXIMO_POR_CHAMADA) n = MAXIMO_POR_CHAMADA;
    return realCopyFileRange(entrada, posEntrada, saida, posSaida, n, flags);
}

ssize_t sendfile(int saida, int entrada, off_t* posicao, size_t n) {
    esperar();
    if (n > MAXIMO_POR_CHAMADA) n = MAXIMO_POR_CHAMADA;
    return realSendfile(saida, entrada, posicao, n);
}
