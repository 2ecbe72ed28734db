/* The golden table of the private-profile functions: each case writes an INI file (or none),
 * makes one call of the real GetPrivateProfileStringA, GetPrivateProfileIntA or
 * WritePrivateProfileStringA on it, and prints the call, its result and the file's bytes
 * afterwards, one tab-separated row per case. Built with MinGW-w64 and run under Wine by
 * gerar.sh; the project's own reader and writer are tested against every row. */

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* Chooses which of the three API calls a case makes and which output columns print "-". */
enum operacao { LER, INTEIRO, GRAVAR };

/* NUL bytes inside a file's content are spelled out by its length. */
struct caso {
    enum operacao op;
    const char* conteudo; /* NULL: no file */
    /* Needed because strlen stops at the first NUL; kNulo passes sizeof - 1 so that its inner NULs
       reach the file. */
    int tamanhoConteudo;  /* -1: strlen */
    const char* secao;
    const char* chave;
    const char* terceiro; /* the default (LER), the value (GRAVAR) */
    /* Read only by INTEIRO cases; the others leave it 0. */
    int padraoInteiro;    /* the default (INTEIRO) */
    /* Read only by LER cases; it must not exceed the 512 bytes of main's buffer. */
    unsigned tamanho;     /* the buffer's size (LER) */
};

/* C expands to the content and -1, so the length comes from strlen; SEM writes no file at all. */
#define C(x) x, -1
#define SEM NULL, -1

/* The plain file behind the name-matching, buffer-size and default cases. */
static const char kBasico[] = "[Sec]\r\nChave=valor\r\n";
/* Blanks and tabs around the header, the name and the value, plus doubled inner spaces, to show
   what the reader trims and what it keeps. */
static const char kBrancos[] = "  [Sec]  \r\n\t Chave \t=\t valor  com  meio \t\r\n";
/* Quotes in every position: balanced double and single, opening only, closing only, a lone quote,
   an empty pair, one inside, mixed kinds, padded with blanks. longo holds 6 characters, 8 with its
   quotes, and the buffer sizes 3, 6, 7, 8 and 9 fall around those lengths. */
static const char kAspas[] =
    "[A]\r\nd=\"valor\"\r\ns='valor'\r\nab=\"valor\r\nfe=valor\"\r\num=\"\r\nvazio=\"\"\r\n"
    "meio=\"a\"b\"\r\nmisto='a\"\r\nbrancos=  \"a b\"  \r\nlongo=\"abcdef\"\r\ndentro=a\"b\"\r\n";
/* A ';' line before any section, a commented key, a ';' after a value, a '#' line, an indented ';'
   and a line without '='. */
static const char kComentarios[] =
    "; cabecalho\r\n[Sec]\r\n;Chave=comentada\r\nChave=valor ; nao e comentario\r\n"
    "#Outra=x\r\n  ;Recuada=y\r\npalavra\r\n";
/* The same key twice with different case, and a second header whose name differs only in case,
   carrying a key that appears only there. */
static const char kDuplicadas[] =
    "[Sec]\r\nChave=primeira\r\nCHAVE=segunda\r\n[Outra]\r\nx=1\r\n[sec]\r\nChave=terceira\r\n"
    "SoNaSegunda=z\r\n";
/* Lines ended by LF, CRLF and a lone CR, blank lines of each kind, and a last line with no end at
   all. */
static const char kFins[] = "[Sec]\nlf=1\r\ncrlf=2\rcr=3\n\n\r\n\r\rdepois=4";
static const char kMarca[] = "\xEF\xBB\xBF[Sec]\r\nChave=valor\r\n";
/* A key before any header, which cases read with an empty section name. */
static const char kSemSecao[] = "Solta=antes\r\n[Sec]\r\nChave=valor\r\n";
/* Headers with inner spaces, a ']' inside, no closing bracket, an empty name, and text after the
   ']'. */
static const char kCabecalhos[] =
    "[ Espacos ]\r\nk=1\r\n[a]b]\r\nk=2\r\n[Aberta\r\nk=3\r\n[]\r\nk=4\r\n[Sec] resto\r\nk=5\r\n";
/* A name without value, an empty value, a nameless value, a second '=', an inner space in a name,
   control bytes and a value of blanks only. */
static const char kDiversos[] =
    "[Sec]\r\nsemvalor\r\nvazio=\r\n=semnome\r\nigual=a=b\r\nMinha Chave = com espaco\r\n"
    "controle=\x0b\x0c v \x1a\r\nbranco=   \r\n";
/* Numbers with signs, blanks, trailing letters, quotes, an exponent, doubled signs and radix-like
   prefixes, plus values at and beyond the 32-bit limits, for the integer reader. */
static const char kNumeros[] =
    "[N]\r\na=123\r\nb=-5\r\nc=+7\r\nd=  42\r\ne=12abc\r\nf=abc\r\ng=\r\nh=4294967296\r\n"
    "i=4294967295\r\nj=2147483648\r\nk=-2147483649\r\nl=0x1F\r\nm=0X1F\r\nn=010\r\no=0b101\r\n"
    "p=0o17\r\nq=\"99\"\r\nr=123456789012345678901234567890123\r\ns=- 5\r\nt=1e3\r\n"
    "u=--5\r\nv=-0x10\r\nw=99999999999\r\nx=0xFFFFFFFFF\r\ny= +0012\r\nz=0x\r\n";
/* A comment, a line without '=', a nameless key, a blank line, an empty section and a following
   one, so that key and section lists show what counts as an entry. */
static const char kLista[] =
    "[Sec]\r\n; comentario\r\nUm=1\r\npalavra\r\nDois=2\r\n=semnome\r\nTres=3\r\n\r\n"
    "[Outra]\r\n[Terceira]\r\nx=1\r\n";
static const char kListaSemNome[] = "[Sec]\r\n=x\r\nUm=1\r\n";
/* A padded old value, comments before and inside [Sec], and blank lines between sections, so each
   write shows what it keeps and where it inserts. */
static const char kGravar[] =
    "; cabecalho\r\n\r\n[Sec]\r\n  Chave  =  velho  \r\n; nota\r\nOutra = x\r\n\r\n[Fim]\r\n"
    "z=9\r\n";
/* LF-only ends and no end on the last line, to see which line end a write produces. */
static const char kGravarLf[] = "[Sec]\nChave=velho\n\n[Fim]\nz=9";
static const char kGravarMarca[] = "\xEF\xBB\xBF[Sec]\r\nChave=velho\r\n";
/* NULs inside a value and inside a name; sizeof - 1 keeps them while dropping the literal's own
   terminator. */
static const char kNulo[] = "[Sec]\r\nA=x\0y\r\nB\0C=z\r\n";

/* A case's index is both its row number and the name of its file, so appending keeps earlier
   numbers while inserting renumbers every later row. */
static const struct caso kCasos[] = {
    /* reading: names, blanks, case */
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 256},
    {LER, C(kBasico), "SEC", "chave", "padrao", 0, 256},
    {LER, C(kBasico), "  Sec\t", " Chave  ", "padrao", 0, 256},
    {LER, C(kBasico), "Sec", "Ausente", "padrao", 0, 256},
    {LER, C(kBasico), "Ausente", "Chave", "padrao", 0, 256},
    {LER, C(kBrancos), "Sec", "Chave", "", 0, 256},
    {LER, C(kBrancos), "sec", "CHAVE", "", 0, 256},
    /* quotes */
    {LER, C(kAspas), "A", "d", "", 0, 256},
    {LER, C(kAspas), "A", "s", "", 0, 256},
    {LER, C(kAspas), "A", "ab", "", 0, 256},
    {LER, C(kAspas), "A", "fe", "", 0, 256},
    {LER, C(kAspas), "A", "um", "", 0, 256},
    {LER, C(kAspas), "A", "vazio", "x", 0, 256},
    {LER, C(kAspas), "A", "meio", "", 0, 256},
    {LER, C(kAspas), "A", "misto", "", 0, 256},
    {LER, C(kAspas), "A", "brancos", "", 0, 256},
    {LER, C(kAspas), "A", "dentro", "", 0, 256},
    {LER, C(kAspas), "A", "longo", "", 0, 3},
    {LER, C(kAspas), "A", "longo", "", 0, 6},
    {LER, C(kAspas), "A", "longo", "", 0, 7},
    {LER, C(kAspas), "A", "longo", "", 0, 8},
    {LER, C(kAspas), "A", "longo", "", 0, 9},
    /* comments: ";" only at a line's start */
    {LER, C(kComentarios), "Sec", "Chave", "padrao", 0, 256},
    {LER, C(kComentarios), "Sec", ";Chave", "padrao", 0, 256},
    {LER, C(kComentarios), "Sec", "#Outra", "padrao", 0, 256},
    {LER, C(kComentarios), "Sec", "Outra", "padrao", 0, 256},
    {LER, C(kComentarios), "Sec", ";Recuada", "padrao", 0, 256},
    {LER, C(kComentarios), "Sec", "palavra", "padrao", 0, 256},
    {LER, C(kComentarios), "", "; cabecalho", "padrao", 0, 256},
    /* duplicates: the first wins */
    {LER, C(kDuplicadas), "Sec", "Chave", "padrao", 0, 256},
    {LER, C(kDuplicadas), "Sec", "SoNaSegunda", "padrao", 0, 256},
    {LER, C(kDuplicadas), "Outra", "x", "padrao", 0, 256},
    /* line ends */
    {LER, C(kFins), "Sec", "lf", "", 0, 256},
    {LER, C(kFins), "Sec", "crlf", "", 0, 256},
    {LER, C(kFins), "Sec", "cr", "", 0, 256},
    {LER, C(kFins), "Sec", "depois", "", 0, 256},
    /* the UTF-8 mark */
    {LER, C(kMarca), "Sec", "Chave", "", 0, 256},
    /* lines before the first section, section headers */
    {LER, C(kSemSecao), "", "Solta", "padrao", 0, 256},
    {LER, C(kSemSecao), "Sec", "Solta", "padrao", 0, 256},
    {LER, C(kCabecalhos), "Espacos", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), " Espacos ", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), "a]b", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), "a", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), "Aberta", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), "", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), "Sec", "k", "padrao", 0, 256},
    {LER, C(kCabecalhos), "", "[Aberta", "padrao", 0, 256},
    /* values and names of every shape */
    {LER, C(kDiversos), "Sec", "semvalor", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "vazio", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "igual", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "minha chave", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "Minha  Chave", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "controle", "padrao", 0, 256},
    {LER, C(kDiversos), "Sec", "branco", "padrao", 0, 256},
    {LER, kNulo, (int)sizeof kNulo - 1, "Sec", "A", "padrao", 0, 256},
    {LER, kNulo, (int)sizeof kNulo - 1, "Sec", "B", "padrao", 0, 256},
    {LER, kNulo, (int)sizeof kNulo - 1, "Sec", NULL, "padrao", 0, 256},
    /* the buffer's size */
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 0},
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 1},
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 2},
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 5},
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 6},
    {LER, C(kBasico), "Sec", "Chave", "padrao", 0, 7},
    {LER, C(kBasico), "Sec", "Ausente", "padrao", 0, 1},
    {LER, C(kBasico), "Sec", "Ausente", "padrao", 0, 4},
    /* the default */
    {LER, C(kBasico), "Sec", "Ausente", "pad  ", 0, 256},
    {LER, C(kBasico), "Sec", "Ausente", "  pad", 0, 256},
    {LER, C(kBasico), "Sec", "Ausente", "\"pad\"", 0, 256},
    {LER, C(kBasico), "Sec", "Ausente", "   ", 0, 256},
    {LER, C(kBasico), "Sec", "Ausente", "pad\t", 0, 256},
    {LER, C(kBasico), "Sec", "Ausente", NULL, 0, 256},
    {LER, SEM, "Sec", "Chave", "padrao", 0, 256},
    {LER, SEM, "Sec", "Chave", "\"pad\"  ", 0, 256},
    {LER, SEM, "Sec", "Chave", "padrao", 0, 3},
    {LER, C(""), "Sec", "Chave", "padrao", 0, 256},
    /* lists: the keys of a section, the sections */
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 256},
    {LER, C(kLista), "sec", NULL, "padrao", 0, 8},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 7},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 6},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 3},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 2},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 1},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 15},
    {LER, C(kLista), "Sec", NULL, "padrao", 0, 16},
    {LER, C(kListaSemNome), "Sec", NULL, "padrao", 0, 256},
    {LER, C(kLista), "Outra", NULL, "padrao", 0, 256},
    {LER, C(kLista), "Ausente", NULL, "padrao", 0, 256},
    {LER, C(kLista), "Ausente", NULL, NULL, 0, 256},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 256},
    {LER, C(kLista), NULL, "Um", "padrao", 0, 256},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 20},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 21},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 14},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 13},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 12},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 5},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 2},
    {LER, C(kLista), NULL, NULL, "padrao", 0, 1},
    {LER, C(kCabecalhos), NULL, NULL, "padrao", 0, 256},
    {LER, C(kSemSecao), NULL, NULL, "padrao", 0, 256},
    {LER, C(""), NULL, NULL, "padrao", 0, 256},
    {LER, SEM, "Sec", NULL, "padrao", 0, 256},
    /* integers */
    {INTEIRO, C(kNumeros), "N", "a", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "b", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "c", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "d", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "e", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "f", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "g", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "h", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "i", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "j", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "k", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "l", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "m", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "n", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "o", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "p", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "q", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "r", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "s", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "t", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "u", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "v", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "w", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "x", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "y", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "z", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "ausente", NULL, -3, 0},
    {INTEIRO, C(kNumeros), "N", "ausente", NULL, 2147483647, 0},
    {INTEIRO, SEM, "N", "a", NULL, 77, 0},
    /* writing */
    {GRAVAR, SEM, "Sec", "Chave", "valor", 0, 0},
    {GRAVAR, C(kGravar), "sec", "chave", "novo", 0, 0},
    {GRAVAR, C(kGravar), "Sec", "Chave", "velho", 0, 0},
    {GRAVAR, C(kGravar), "Sec", "Chave", "  velho  ", 0, 0},
    {GRAVAR, C(kGravar), "Sec", "Nova", "1", 0, 0},
    {GRAVAR, C(kGravar), " Nova Sec ", " Nova Chave ", " v ", 0, 0},
    {GRAVAR, C(kGravar), "Fim", "z", "", 0, 0},
    {GRAVAR, C(kGravar), "", "Topo", "t", 0, 0},
    {GRAVAR, C(kGravar), "Sec", "Outra", "\"com aspas\"", 0, 0},
    {GRAVAR, C(kGravar), "Sec", "Chave", NULL, 0, 0},
    {GRAVAR, C(kGravar), "Sec", "Ausente", NULL, 0, 0},
    {GRAVAR, C(kGravar), "Sec", NULL, NULL, 0, 0},
    {GRAVAR, C(kGravar), "Ausente", NULL, NULL, 0, 0},
    {GRAVAR, C(kGravar), NULL, "Chave", "x", 0, 0},
    {GRAVAR, SEM, "Sec", "Chave", NULL, 0, 0},
    {GRAVAR, SEM, "Sec", NULL, NULL, 0, 0},
    {GRAVAR, C(kGravarLf), "Sec", "Chave", "novo", 0, 0},
    {GRAVAR, C(kGravarLf), "Sec", "Chave", "velho", 0, 0},
    {GRAVAR, C(kGravarMarca), "Sec", "Chave", "novo", 0, 0},
    {GRAVAR, C(kDuplicadas), "Sec", "Chave", "novo", 0, 0},
    {GRAVAR, C(kDuplicadas), "Sec", "SoNaSegunda", "novo", 0, 0},
    {GRAVAR, C(kComentarios), "Sec", "palavra", "agora", 0, 0},
    {GRAVAR, C(kFins), "Sec", "cr", "novo", 0, 0},
    {GRAVAR, C(kCabecalhos), "Aberta", "k", "novo", 0, 0},
    {GRAVAR, C(kBasico), "Sec", "a=b", "v", 0, 0},
    {GRAVAR, C(kBasico), "Sec", "Chave", "linha1\r\nlinha2", 0, 0},
    {GRAVAR, C(kBasico), "Sec]", "k", "v", 0, 0},
    {GRAVAR, C(kBasico), "Sec", "Chave", "valor   ", 0, 0},
    {GRAVAR, C(kBasico), "Sec", "Chave", "\tvalor", 0, 0},
    {GRAVAR, C(""), "Sec", "Chave", "v", 0, 0},
    {GRAVAR, C("[Sec]"), "Sec", "Chave", "v", 0, 0},
    {GRAVAR, C("x=1"), "Sec", "Chave", "v", 0, 0},
    {GRAVAR, C(kBasico), "Sec", "", "v", 0, 0},
    {GRAVAR, C(kBasico), "Sec", "  ", "v", 0, 0},
};

/* Writes exactly n bytes between double quotes, spelling out backslash, quote, CR, LF, tab and
   NUL, and any other byte outside 0x20..0x7E as \xHH. Taking n rather than using strlen lets it
   print buffers that contain NULs. */
static void escapar(FILE* saida, const char* texto, size_t n) {
    size_t i;
    fputc('"', saida);
    for (i = 0; i < n; ++i) {
        /* Unsigned, so bytes from 0x80 up compare above 0x7E instead of as negative values. */
        unsigned char c = (unsigned char)texto[i];
        if (c == '\\')
            fputs("\\\\", saida);
        else if (c == '"')
            fputs("\\\"", saida);
        else if (c == '\r')
            fputs("\\r", saida);
        else if (c == '\n')
            fputs("\\n", saida);
        else if (c == '\t')
            fputs("\\t", saida);
        else if (c == '\0')
            fputs("\\0", saida);
        else if (c < 0x20 || c > 0x7e)
            fprintf(saida, "\\x%02X", c);
        else
            fputc(c, saida);
    }
    fputc('"', saida);
}

/* A leading tab, then either a quoted string or a bare NULL, which keeps a NULL argument apart
   from an empty string "". */
static void campo(FILE* saida, const char* texto) {
    fputc('\t', saida);
    if (texto)
        escapar(saida, texto, strlen(texto));
    else
        fputs("NULL", saida);
}

/* Shows the file's bytes after the call, or NULL when the file does not exist. The buffer is
   static, which keeps 64 KiB off the stack, and fread reads at most 65536 bytes. */
static void arquivo(FILE* saida, const char* nome) {
    static char dados[65536];
    size_t n;
    FILE* f = fopen(nome, "rb");
    fputc('\t', saida);
    if (!f) {
        fputs("NULL", saida);
        return;
    }
    n = fread(dados, 1, sizeof dados, f);
    fclose(f);
    escapar(saida, dados, n);
}

/* argv[1] names the output table; it is opened in binary mode, so every row ends in a bare LF. */
int main(int argc, char** argv) {
    FILE* saida;
    size_t i;
    if (argc != 2) {
        fprintf(stderr, "uso: referencia TABELA\n");
        return 2;
    }
    saida = fopen(argv[1], "wb");
    if (!saida) return 1;
    /* The header row starts with '#', and its columns name the fields that each row below prints
       in the same order. */
    fputs(
        "# "
        "caso\toperacao\tantes\tsecao\tchave\tpadrao_ou_valor\ttamanho\tretorno\tbuffer\tdepois\n",
        saida);
    for (i = 0; i < sizeof kCasos / sizeof kCasos[0]; ++i) {
        const struct caso* c = &kCasos[i];
        /* 32 bytes hold ".\caso", three or more digits and ".ini". */
        char nome[32];
        /* 512 bytes is larger than every tamanho in the table, whose largest is 256, so no call
           can write past it. */
        char buffer[512];
        unsigned retorno = 0;
        /* One file per case: a cached profile is never mistaken for a later case's file. */
        sprintf(nome, ".\\caso%03u.ini", (unsigned)i);
        /* Removes a file left by an earlier run, so that a SEM case really starts without one; the
           result is ignored when there is nothing to remove. */
        DeleteFileA(nome);
        if (c->conteudo) {
            FILE* f = fopen(nome, "wb");
            size_t n = c->tamanhoConteudo < 0 ? strlen(c->conteudo) : (size_t)c->tamanhoConteudo;
            fwrite(c->conteudo, 1, n, f);
            fclose(f);
        }
        /* Cleared so that no bytes carry over from the previous case into this one. */
        memset(buffer, 0, sizeof buffer);
        /* GetPrivateProfileIntA returns a UINT, and the row prints it with %u, so a returned
           default of -3 appears as 4294967293. */
        if (c->op == LER)
            retorno =
                GetPrivateProfileStringA(c->secao, c->chave, c->terceiro, buffer, c->tamanho, nome);
        else if (c->op == INTEIRO)
            retorno = GetPrivateProfileIntA(c->secao, c->chave, c->padraoInteiro, nome);
        else
            retorno = WritePrivateProfileStringA(c->secao, c->chave, c->terceiro, nome) ? 1 : 0;

        /* The case number and operation open the row; the fields that follow match the header's
           columns. */
        fprintf(saida, "%u\t%s", (unsigned)i,
                c->op == LER       ? "ler"
                : c->op == INTEIRO ? "inteiro"
                                   : "gravar");
        if (c->conteudo) {
            fputc('\t', saida);
            escapar(saida, c->conteudo,
                    c->tamanhoConteudo < 0 ? strlen(c->conteudo) : (size_t)c->tamanhoConteudo);
        } else {
            fputs("\tNULL", saida);
        }
        campo(saida, c->secao);
        campo(saida, c->chave);
        /* INTEIRO prints its default as a signed number and "-" for the size; GRAVAR prints its
           value and "-" for the size. */
        if (c->op == INTEIRO)
            fprintf(saida, "\t%d\t-", c->padraoInteiro);
        else
            campo(saida, c->terceiro);
        if (c->op == LER)
            fprintf(saida, "\t%u", c->tamanho);
        else if (c->op == GRAVAR)
            fputs("\t-", saida);
        fprintf(saida, "\t%u\t", retorno);
        /* For LER, exactly retorno bytes of the buffer print, so any NUL inside them, such as
           between listed names, shows as \0; a count of 512 or more prints an empty buffer. */
        if (c->op == LER)
            escapar(saida, buffer, retorno < sizeof buffer ? retorno : 0);
        else
            fputc('-', saida);
        /* Read after the call, so a write's changes, or a read leaving the file untouched, show in
           the last column. */
        arquivo(saida, nome);
        fputc('\n', saida);
    }
    fclose(saida);
    return 0;
}
