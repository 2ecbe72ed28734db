// The reader of the web page's answer on real answers (tests/data/rowset), and the cipher that
// carries the page's commands and values.

#include "Arquivos.h"
#include "net/Cifra.h"
#include "net/RowsetAdo.h"

#include <gtest/gtest.h>
#include <optional>

using namespace vvz;

namespace {

// Reads a stored answer from tests/data/rowset. An empty result flags a missing file but is still
// returned, so the case also fails when parsed.
QByteArray fixture(const char* nome) {
    const QByteArray xml =
        teste::ler(teste::caminhoDeDados(QStringLiteral("rowset/") + QString::fromLatin1(nome)));
    EXPECT_FALSE(xml.isEmpty()) << nome;  // every answer here has bytes: none means not found
    return xml;
}

const QString kResposta = QStringLiteral("CAMPORESPOSTA");

/// The head of an answer up to its schema, with columns named c0, c1, ...
QByteArray esquema(int colunas) {
    // The rowset namespaces and then one AttributeType per column; callers append rs:data and the
    // closing tag.
    QByteArray x =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'><s:ElementType name='row'>";
    for (int i = 0; i < colunas; ++i)
        x += "<s:AttributeType name='c" + QByteArray::number(i) + "'/>";
    // Ends after the schema so each case can add its own data part, or none.
    return x + "</s:ElementType></s:Schema>";
}

}  // namespace

// Per file: the column count, the first column, the row count, the index of CAMPORESPOSTA (-1 when
// absent) and its value in the first row, nullopt when the attribute is missing.
TEST(RowsetAdo, ReadsTheAnswersOfThePage) {
    const std::optional<QString> nulo;
    const struct {
        const char* arquivo;
        const char* primeiraColuna;
        int colunas, linhas, indiceResposta;
        std::optional<QString> valor;  // CAMPORESPOSTA in the first row
    } casos[] = {
        {"normal.xml", "CAMPORESPOSTA", 1, 1, 0, QStringLiteral("3F0A12")},
        {"outros_prefixos.xml", "CAMPORESPOSTA", 1, 1, 0, QStringLiteral("7C1D")},
        {"prefixos_trocados.xml", "CAMPORESPOSTA", 1, 1, 0, QStringLiteral("00FF")},
        {"alias_rs_name.xml", "CAMPORESPOSTA", 2, 1, 0, QStringLiteral("5A5B")},
        {"entidades_utf8.xml", "CAMPORESPOSTA", 1, 1, 0,
         QStringLiteral("Versão '11' & ação\n<fim>")},
        // Attribute-value normalisation: the line break, CR LF here, becomes one space.
        {"atributo_quebrado.xml", "CAMPORESPOSTA", 1, 1, 0, QStringLiteral("3F0A12 4B5C")},
        {"dados_vazios.xml", "CAMPORESPOSTA", 1, 0, 0, nulo},
        {"atributo_ausente.xml", "CODIGO", 2, 2, 1, nulo},
        {"duas_colunas.xml", "PROGRAMA", 2, 2, 1, QStringLiteral("1A2B")},
        {"outra_primeira_coluna.xml", "RESPOSTA", 1, 1, -1, nulo},
        {"linhas_agrupadas.xml", "CAMPORESPOSTA", 1, 3, 0, QStringLiteral("AA01")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        RowsetAdo r;
        // Starts non-empty so a successful read must be seen to clear it.
        QString erro = QStringLiteral("antigo");
        ASSERT_TRUE(lerRowsetAdo(fixture(c.arquivo), r, erro)) << erro.toStdString();
        EXPECT_TRUE(erro.isEmpty());
        ASSERT_EQ(r.colunas.size(), c.colunas);
        EXPECT_EQ(r.colunas.first(), QString::fromUtf8(c.primeiraColuna));
        ASSERT_EQ(r.linhas.size(), static_cast<std::size_t>(c.linhas));
        // Every row has one slot per column, even where an attribute is missing.
        for (const auto& linha : r.linhas) EXPECT_EQ(linha.size(), r.colunas.size());
        EXPECT_EQ(r.coluna(kResposta), c.indiceResposta);
        // Checked only where there is a row and the column exists.
        if (c.linhas > 0 && c.indiceResposta >= 0) {
            EXPECT_EQ(r.linhas[0][static_cast<std::size_t>(c.indiceResposta)], c.valor);
        }
    }
}

TEST(RowsetAdo, KeepsEveryValueInItsColumn) {
    RowsetAdo r;
    QString erro;
    ASSERT_TRUE(lerRowsetAdo(fixture("alias_rs_name.xml"), r, erro));
    EXPECT_EQ(r.colunas, QStringList({kResposta, QStringLiteral("Versão do site")}));
    EXPECT_EQ(r.linhas[0][1], QStringLiteral("11.01"));
    EXPECT_EQ(r.coluna(QStringLiteral("c0")), -1);  // the alias is not the column's name
    // Lookups are case-sensitive: the lower-case name is not found.
    EXPECT_EQ(r.coluna(QStringLiteral("camporesposta")), -1);

    ASSERT_TRUE(lerRowsetAdo(fixture("duas_colunas.xml"), r, erro));
    EXPECT_EQ(r.linhas[1],
              (std::vector<std::optional<QString>>{QStringLiteral("TRM"), QStringLiteral("3C4D")}));

    // An empty value is not a missing one.
    ASSERT_TRUE(lerRowsetAdo(fixture("atributo_ausente.xml"), r, erro));
    // Present but empty: has_value is true with an empty string, unlike a missing attribute, which
    // reads as nullopt.
    EXPECT_EQ(r.linhas[1][1], QString());
    EXPECT_TRUE(r.linhas[1][1].has_value());

    // The rows of an update group are its current values, in document order with the others.
    ASSERT_TRUE(lerRowsetAdo(fixture("linhas_agrupadas.xml"), r, erro));
    EXPECT_EQ(r.linhas[2][0], QStringLiteral("AA03"));
}

TEST(RowsetAdo, RefusesWhatIsNotAnAnswer) {
    const QByteArray normal = fixture("normal.xml");
    const struct {
        const char* nome;
        QByteArray xml;
    } casos[] = {
        {"html", fixture("lixo.xml")},
        {"sem esquema", fixture("sem_esquema.xml")},
        {"vazio", {}},
        {"texto", "Servico indisponivel"},
        {"cortado", normal.left(normal.size() / 2)},
        {"sem linhas definidas",
         esquema(0).replace("name='row'", "name='linha'") + "<rs:data/></xml>"},
        {"sem rs:data", esquema(1) + "</xml>"},
        {"colunas demais", esquema(10001) + "<rs:data/></xml>"},
        {"linhas demais",
         esquema(1000) + "<rs:data>" + QByteArray("<z:row/>").repeated(2000) + "</rs:data></xml>"},
        {"grande demais", esquema(1) + "<rs:data><z:row c0='" + QByteArray(16 * 1024 * 1024, 'A') +
                              "'/></rs:data></xml>"},
    };
    // The cases include 10001 columns, 2000 empty rows over 1000 columns (2,000,000 values) and a
    // single value of 16 MiB; each must fail and leave an error text.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        RowsetAdo r;
        QString erro;
        // Each case starts from a good read, so the failure must be seen to clear the earlier
        // columns and rows.
        ASSERT_TRUE(lerRowsetAdo(normal, r, erro));
        EXPECT_FALSE(lerRowsetAdo(c.xml, r, erro));
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_TRUE(r.colunas.isEmpty());  // nothing of the previous answer is left
        EXPECT_TRUE(r.linhas.empty());
    }

    // Just inside the bounds an answer still reads.
    RowsetAdo r;
    QString erro;
    // 10000 columns, one fewer than the refused case, with a value in the last column, c9999, at
    // index 9999.
    EXPECT_TRUE(
        lerRowsetAdo(esquema(10000) + "<rs:data><z:row c9999='x'/></rs:data></xml>", r, erro))
        << erro.toStdString();
    EXPECT_EQ(r.linhas.at(0).at(9999), QStringLiteral("x"));
}

TEST(Cifra, ConvertsAsThePageDoes) {
    // 198 is 65 + 66 + 67.
    EXPECT_EQ(fSomaCaracteres(QStringLiteral("ABC")), 198);
    EXPECT_EQ(fSomaCaracteres(QStringLiteral("é€")), 0xE9 + 0x80);  // Windows-1252 codes

    const struct {
        QString hexa, texto;
    } pares[] = {
        {QStringLiteral("41"), QStringLiteral("A")},
        {QStringLiteral("0A"), QStringLiteral("\n")},
        {QStringLiteral("E980"), QStringLiteral("é€")},
        {QString(), QString()},
    };
    // Each pair must make the round trip: text to upper-case hex and back, with ok set to true,
    // the empty string included.
    for (const auto& p : pares) {
        EXPECT_EQ(fConverterHexa(p.texto, true), p.hexa);
        bool ok = false;
        EXPECT_EQ(fConverterHexa(p.hexa, false, &ok), p.texto);
        EXPECT_TRUE(ok);
    }

    // For "4a": 4 * 16 = 64, and 'a' (97) - 55 = 42, so 106, the code of 'j'. For "41A" the lone A
    // (10) is doubled into 0xAA.
    const struct {
        QString hexa;
        std::optional<QString> texto;  // nullopt: decoding fails
    } decodificacoes[] = {
        {QStringLiteral("41A"), QStringLiteral("A") + QChar(0xAA)},  // lone digit doubled
        {QStringLiteral("4a"), QStringLiteral("j")},                 // 4 * 16 + ('a' - 55)
        {QStringLiteral("!!"), std::nullopt},
        {QStringLiteral("zz"), std::nullopt},
        {QStringLiteral("41zz"), std::nullopt},  // no partial result
    };
    for (const auto& d : decodificacoes) {
        SCOPED_TRACE(d.hexa.toStdString());
        // ok starts true so each failure must clear it; a bad digit anywhere gives an empty
        // string.
        bool ok = true;
        const QString texto = fConverterHexa(d.hexa, false, &ok);
        EXPECT_EQ(ok, d.texto.has_value());
        EXPECT_EQ(texto, d.texto.value_or(QString()));
    }
}

TEST(Cifra, CiphersWithTheRepeatedKey) {
    const QString chave = QStringLiteral("VZR7T4L");
    // 'A' ^ 'V', 'B' ^ 'Z', then the key starts over: 'C' ^ 'V'.
    EXPECT_EQ(fCifrarTexto(QStringLiteral("ABC"), QStringLiteral("VZ"), true),
              QStringLiteral("171815"));

    // Each text ciphers to two upper-case hex digits per character and deciphers back with ok
    // true, the accented and typographic characters included.
    for (const QString& texto :
         {QStringLiteral("MAGNUS|11.01.0123"), QStringLiteral("Versão ação — “€”\n"), QString()}) {
        const QString cifrado = fCifrarTexto(texto, chave, true);
        EXPECT_EQ(cifrado.size(), 2 * texto.size());
        EXPECT_EQ(cifrado, cifrado.toUpper());
        bool ok = false;
        EXPECT_EQ(fCifrarTexto(cifrado, chave, false, &ok), texto);
        EXPECT_TRUE(ok);
    }

    // ok starts true so the failed decipher of "zz" must set it false and return an empty string.
    bool ok = true;
    EXPECT_EQ(fCifrarTexto(QStringLiteral("zz"), chave, false, &ok), QString());
    EXPECT_FALSE(ok);
}
