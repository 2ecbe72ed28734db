// sql: the text of one of the layer's dialect functions for an engine kind, to see what the
// suite's SQL becomes on each engine. Booleans are 1/0 (or true/false), numbers decimal.

#include "Subcomandos.h"

#include "data/DialetoSql.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace vvz::dados {

namespace {

// Raised by a reader when an argument does not read as its type.
struct ArgumentoInvalido {
    // The message informarErro shows; sql catches it around both parsing and generation and exits
    // with status 2.
    std::string mensagem;
};

// Reads arguments by position, each reader returning its default when the index is past the end.
// It keeps only a reference, so the vector must outlive it; in sql each temporary dies within its
// own full expression, before a or resto do.
class Argumentos {
public:
    explicit Argumentos(const std::vector<std::string>& a) : a_(a) {}
    std::size_t quantos() const { return a_.size(); }
    // at() throws std::out_of_range for an index past the end; required positions are safe because
    // sql has already checked the count against the function's minimum.
    QString texto(std::size_t i) const { return QString::fromStdString(a_.at(i)); }
    // Case-insensitive through toLower, so "TRUE" and "False" read; anything else, such as "yes"
    // or "2", throws.
    bool booleano(std::size_t i, bool padrao) const {
        if (i >= a_.size()) return padrao;
        const QString t = texto(i).toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true")) return true;
        if (t == QLatin1String("0") || t == QLatin1String("false")) return false;
        throw ArgumentoInvalido{"não é um valor booleano (1, 0, true, false): " + a_[i]};
    }
    // Reads through qlonglong, then checks against T's limits: for qint16, "40000" gives v = 40000
    // > 32767 and throws "não é um número inteiro de 16 bits: 40000".
    template <typename T>
    T inteiro(std::size_t i, T padrao) const {
        if (i >= a_.size()) return padrao;
        bool ok = false;
        const qlonglong v = texto(i).toLongLong(&ok);
        if (!ok || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            throw ArgumentoInvalido{"não é um número inteiro de " + std::to_string(sizeof(T) * 8) +
                                    " bits: " + a_[i]};
        // The cast cannot lose bits, since v was checked to lie within T's range.
        return static_cast<T>(v);
    }

private:
    const std::vector<std::string>& a_;
};

// minimo and maximo count only the arguments after FUNCAO and TIPO; gerar receives the engine kind
// and those arguments indexed from 0.
struct FuncaoSql {
    const char* nome;
    const char* uso;
    std::size_t minimo, maximo;
    std::function<QString(qint32, const Argumentos&)> gerar;
};

// Adapter for the dialect functions that take only the kind and one text, so each table entry
// stays one line.
QString um(QString (*f)(qint32, const QString&), qint32 t, const Argumentos& a) {
    return f(t, a.texto(0));
}

// Built once on first call; lookup and the usage listing share this vector, so the pointer sql
// keeps into it stays valid.
const std::vector<FuncaoSql>& funcoes() {
    using namespace vvz::dialeto;
    using A = const Argumentos&;
    static const std::vector<FuncaoSql> lista = {
        {"Con_Boolean", "VTRUE", 1, 1,
         [](qint32 t, A a) { return Con_Boolean(t, a.booleano(0, false)); }},
        {"Con_Not", "CAMPO", 1, 1, [](qint32 t, A a) { return um(Con_Not, t, a); }},
        {"Con_IsNull", "EXPRESSAO [NOT]", 1, 2,
         [](qint32 t, A a) { return Con_IsNull(t, a.texto(0), a.booleano(1, false)); }},
        {"Con_IIf", "EXPRESSAO VERDADEIRA FALSA [NAOFINALIZAR]", 3, 4,
         [](qint32 t, A a) {
             // NAOFINALIZAR defaults to false when the fourth argument is absent.
             return Con_IIf(t, a.texto(0), a.texto(1), a.texto(2), a.booleano(3, false));
         }},
        {"Con_DataHora", "EXPRESSAO COMHORA COMFORMATACAO COMAPOSTROFE [SOHORA]", 4, 5,
         [](qint32 t, A a) {
             // COMHORA, COMFORMATACAO and COMAPOSTROFE are required by the minimum of 4; only
             // SOHORA falls back to false.
             return Con_DataHora(t, a.texto(0),
                                 {.comHora = a.booleano(1, false),
                                  .comFormatacao = a.booleano(2, false),
                                  .comApostrofe = a.booleano(3, false),
                                  .soHora = a.booleano(4, false)});
         }},
        {"Con_Data", "EXPRESSAO [ALIAS]", 1, 2,
         [](qint32 t, A a) {
             // Without ALIAS an empty QString is passed.
             return Con_Data(t, a.texto(0), a.quantos() > 1 ? a.texto(1) : QString());
         }},
        {"Con_IsDate", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_IsDate, t, a); }},
        {"Con_Valor", "VALOR [DIVISAO]", 1, 2,
         [](qint32 t, A a) { return Con_Valor(t, a.texto(0), a.booleano(1, false)); }},
        {"Con_Texto", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Texto, t, a); }},
        {"Con_Inteiro", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Inteiro, t, a); }},
        {"Con_Val", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Val, t, a); }},
        {"Con_ASC", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_ASC, t, a); }},
        {"Con_Trim", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Trim, t, a); }},
        {"Con_Ucase", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Ucase, t, a); }},
        {"Con_Str", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Str, t, a); }},
        {"Con_Money", "EXPRESSAO", 1, 1, [](qint32 t, A a) { return um(Con_Money, t, a); }},
        {"Con_CaracterEspecial", "EXPRESSAO", 1, 1,
         [](qint32 t, A a) { return um(Con_CaracterEspecial, t, a); }},
        {"Con_Mid", "EXPRESSAO INICIO TAMANHO", 3, 3,
         [](qint32 t, A a) { return Con_Mid(t, a.texto(0), a.texto(1), a.texto(2)); }},
        {"Con_InStr", "EXPRESSAO PROCURARPOR [INICIO]", 2, 3,
         [](qint32 t, A a) {
             // INICIO defaults to 0 and must fit in 16 bits.
             return Con_InStr(t, a.texto(0), a.texto(1), a.inteiro<qint16>(2, 0));
         }},
        {"Con_IsNumeric", "EXPRESSAO [NUMERICO]", 1, 2,
         [](qint32 t, A a) { return Con_IsNumeric(t, a.texto(0), a.booleano(1, true)); }},
        {"Con_DateDiff", "UNIDADE DATA1 DATA2", 3, 3,
         [](qint32 t, A a) {
             // UNIDADE is parsed as a 32-bit integer; the two dates pass through as text.
             return Con_DateDiff(t, a.inteiro<qint32>(0, 0), a.texto(1), a.texto(2));
         }},
        {"Con_DateAdd", "UNIDADE QUANTIDADE DATA", 3, 3,
         [](qint32 t, A a) {
             return Con_DateAdd(t, a.inteiro<qint32>(0, 0), a.texto(1), a.texto(2));
         }},
        {"Con_Now", "", 0, 0, [](qint32 t, A) { return Con_Now(t); }},
        {"Con_Idioma", "", 0, 0, [](qint32 t, A) { return Con_Idioma(t); }},
        {"Con_Format", "EXPRESSAO FORMATO", 2, 2,
         [](qint32 t, A a) { return Con_Format(t, a.texto(0), a.inteiro<qint32>(1, 0)); }},
        {"Con_FormatZero", "EXPRESSAO ZEROS", 2, 2,
         [](qint32 t, A a) { return Con_FormatZero(t, a.texto(0), a.inteiro<qint16>(1, 0)); }},
        {"Con_FormatCasasDecimais", "EXPRESSAO CASAS", 2, 2,
         [](qint32 t, A a) {
             // CASAS must fit in 16 bits; it is required by the minimum of 2, so the default 0 is
             // never used.
             return Con_FormatCasasDecimais(t, a.texto(0), a.inteiro<qint16>(1, 0));
         }},
        {"Con_FormatTextoEmValor", "EXPRESSAO [MONETARIO [DIVISOR]]", 1, 3,
         [](qint32 t, A a) {
             // MONETARIO defaults to false and DIVISOR to 0, so "EXPRESSAO 1" passes true and 0.
             return Con_FormatTextoEmValor(t, a.texto(0), a.booleano(1, false),
                                           a.inteiro<qint16>(2, 0));
         }},
    };
    return lista;
}

// main has already checked that there are 2 to 16 arguments, so a[0] (FUNCAO) and a[1] (TIPO)
// exist and a.begin() + 2 is valid.
int sql(const std::vector<std::string>& a) {
    const FuncaoSql* f = nullptr;
    // Exact, case-sensitive match on the name.
    for (const FuncaoSql& candidata : funcoes())
        if (a[0] == candidata.nome) f = &candidata;
    if (!f) {
        informarErro("função desconhecida: " + a[0]);
        // After an unknown name, every function's usage goes to stderr.
        for (const FuncaoSql& c : funcoes()) std::fprintf(stderr, "  %s TIPO %s\n", c.nome, c.uso);
        return 2;
    }
    // For "sql Con_Mid 2 X 1 3", resto is {X, 1, 3}; its size 3 lies within Con_Mid's bounds of
    // 3..3.
    const std::vector<std::string> resto(a.begin() + 2, a.end());
    if (resto.size() < f->minimo || resto.size() > f->maximo) {
        informarErro(std::string("uso: vuveruzarav-dados sql ") + f->nome + " TIPO " + f->uso);
        return 2;
    }
    try {
        // TIPO is parsed inside the try, so a non-numeric kind also exits 2; index 1 is always
        // present, so the default is never used.
        const qint32 tipo = Argumentos(a).inteiro<qint32>(1, 0);
        // gerar sees resto, not a, so a.texto(0) in the table is the first argument after TIPO.
        const QByteArray texto = f->gerar(tipo, Argumentos(resto)).toUtf8();
        std::fwrite(texto.constData(), 1, static_cast<std::size_t>(texto.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const ArgumentoInvalido& e) {
        informarErro(e.mensagem);
        return 2;
    }
}

// 2..16 covers FUNCAO, TIPO and up to 14 more; main enforces these bounds before sql applies the
// chosen function's own.
const Subcomando kSubcomandos[] = {
    {"sql", "FUNCAO TIPO [ARGUMENTOS...]", 2, 16, sql},
};

}  // namespace

// main walks this span both to find a subcommand and to print the usage.
std::span<const Subcomando> subcomandosSql() {
    return kSubcomandos;
}

}  // namespace vvz::dados
