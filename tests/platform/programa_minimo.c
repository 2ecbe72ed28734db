/* The program of the version fixtures: only its resources are ever read. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE anterior, LPSTR linha, int mostrar) {
    (void)instancia;
    (void)anterior;
    (void)linha;
    (void)mostrar;
    return 0;
}
