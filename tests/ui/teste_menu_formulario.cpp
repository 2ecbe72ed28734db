// The format toolbar's galleries, the colour texts, the legend markup built and read back, and
// the rules that switch a main toolbar's items by id.

#include "ui/MenuFormulario.h"
#include "ui/Temas.h"

#include <gtest/gtest.h>

using namespace vvz::ui;

// fTextoCor writes red, green and blue as two upper-case hex digits each, e.g. fRGB(220, 234, 252)
// gives DC EA FC, "DCEAFC", and 0 gives "000000".
TEST(MenuFormulario, ColourTextIsRedGreenBlueInSixUpperCaseDigits) {
    const struct {
        Cor cor;
        const char* texto;
    } casos[] = {
        {fRGB(5, 0, 0), "050000"},          {fRGB(0, 0, 255), "0000FF"},
        {fRGB(220, 234, 252), "DCEAFC"},    {fRGB(255, 255, 255), "FFFFFF"},
        {fRGB(1, 2, 3), "010203"},          {0, "000000"},
        {fRGB(0xab, 0xcd, 0xef), "ABCDEF"},
    };
    for (const auto& c : casos) EXPECT_EQ(fTextoCor(c.cor), QLatin1String(c.texto)) << c.texto;

    {
        // tema lives only inside the braces, around the change to the global row colour read by
        // fCorLinhaAlternadaHTML: 234, 236, 238 gives "EAECEE".
        EstadoTema tema;
        globaisTema().CorLinhaAlternada = fRGB(234, 236, 238);
        EXPECT_EQ(fCorLinhaAlternadaHTML(), QStringLiteral("EAECEE"));
    }

    // The legend's colours arrive as decimal text.
    EXPECT_EQ(fCorDeTextoDecimal(QStringLiteral("255")), fRGB(255, 0, 0));
    // Red is the low byte: 255 is pure red, and 16711680 (0xFF0000) is pure blue; spaces around
    // the number are accepted.
    EXPECT_EQ(fCorDeTextoDecimal(QStringLiteral(" 16711680 ")), fRGB(0, 0, 255));
    // Empty text, letters, trailing characters, an exponent and a number far beyond any 32-bit
    // value are all refused.
    for (const char* t : {"", "abc", "12x", "1e3", "99999999999"})
        EXPECT_FALSE(fCorDeTextoDecimal(QLatin1String(t))) << t;
}

// Each entry is a Border holding a StackPanel in Tahoma with one TextBlock; bold, italic and
// underline nest in that order, the foreground is "#00" plus the RGB text, and an underlined entry
// carries no foreground.
TEST(MenuFormulario, LegendEntryMarkupAsTheSuiteWritesIt) {
    const struct {
        const char* texto;
        const char* rgb;
        bool negrito, italico, sublinhado;
        const char* fundo;
        const char* marcacao;
    } casos[] = {
        {"Pago", "008000", false, false, false, "White",
         "<Border Padding='4' Background='White'><StackPanel TextBlock.FontFamily='Tahoma'>"
         "<TextBlock Padding='5, 0, 5, 1' Foreground='#00008000'>Pago</TextBlock></StackPanel>"
         "</Border>"},
        {"Vencido", "FF0000", true, false, false, "White",
         "<Border Padding='4' Background='White'><StackPanel TextBlock.FontFamily='Tahoma'>"
         "<TextBlock Padding='5, 0, 5, 1' Foreground='#00FF0000'><Bold>Vencido</Bold>"
         "</TextBlock></StackPanel></Border>"},
        {"Aberto", "0000FF", true, true, false, "Yellow",
         "<Border Padding='4' Background='Yellow'><StackPanel TextBlock.FontFamily='Tahoma'>"
         "<TextBlock Padding='5, 0, 5, 1' Foreground='#000000FF'><Bold><Italic>Aberto</Italic>"
         "</Bold></TextBlock></StackPanel></Border>"},
        // Underlined: no foreground at all.
        {"Cancelado", "050000", true, true, true, "White",
         "<Border Padding='4' Background='White'><StackPanel TextBlock.FontFamily='Tahoma'>"
         "<TextBlock Padding='5, 0, 5, 1'><Bold><Italic><Underline>Cancelado</Underline>"
         "</Italic></Bold></TextBlock></StackPanel></Border>"},
        {"Só itálico", "123456", false, true, false, "White",
         "<Border Padding='4' Background='White'><StackPanel TextBlock.FontFamily='Tahoma'>"
         "<TextBlock Padding='5, 0, 5, 1' Foreground='#00123456'><Italic>Só itálico</Italic>"
         "</TextBlock></StackPanel></Border>"},
        // Texts put into the markup are escaped.
        {"A < B & 'C'", "000000", false, false, false, "White' Foo='1",
         "<Border Padding='4' Background='White&apos; Foo=&apos;1'><StackPanel "
         "TextBlock.FontFamily='Tahoma'><TextBlock Padding='5, 0, 5, 1' Foreground='#00000000'>"
         "A &lt; B &amp; &apos;C&apos;</TextBlock></StackPanel></Border>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(fMarcacaoLegenda(QString::fromUtf8(c.texto), QLatin1String(c.rgb), c.negrito,
                                   c.italico, c.sublinhado, QString::fromUtf8(c.fundo)),
                  QString::fromUtf8(c.marcacao));
    }
    // Without a background argument the entry is built on "White".
    EXPECT_EQ(fMarcacaoLegenda(QStringLiteral("x"), QStringLiteral("000000"), false, false, false),
              fMarcacaoLegenda(QStringLiteral("x"), QStringLiteral("000000"), false, false, false,
                               QStringLiteral("White")));
    EXPECT_EQ(kSeparadorLegenda1,
              QStringLiteral("<Border Padding='5' Height='1' Background='#00C5C5C5'></Border>"));
    EXPECT_EQ(kSeparadorLegenda2,
              QStringLiteral("<Border Padding='5' Height='1' Background='#00F5F5F5'></Border>"));
}

TEST(MenuFormulario, MarkupReadsBackWithOpaqueColoursAndItsTextAsText) {
    const QString hostil = QStringLiteral("</TextBlock><Bold>x</Bold> & 'y' \"z\"");
    // The designated-initialiser form sets only the named options; the hostile text must come back
    // as plain text, not as elements.
    const auto m = fLerMarcacao(fMarcacaoLegenda(
        hostil, QStringLiteral("C00000"), {.negrito = true, .fundo = QStringLiteral("Red")}));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->texto, hostil);
    EXPECT_TRUE(m->negrito);
    EXPECT_FALSE(m->italico);
    EXPECT_EQ(m->fonte, QStringLiteral("Tahoma"));
    // "#00RRGGBB": the colour itself, not a transparent one.
    EXPECT_EQ(m->frente, QStringLiteral("#C00000"));
    EXPECT_EQ(m->fundo, QStringLiteral("red"));
    // A single Padding value spreads to all four sides, while "5, 0, 5, 1" gives the four sides in
    // order.
    EXPECT_EQ(m->margemBorda, (std::array<int, 4>{4, 4, 4, 4}));
    EXPECT_EQ(m->margemTexto, (std::array<int, 4>{5, 0, 5, 1}));

    const auto sub = fLerMarcacao(
        fMarcacaoLegenda(QStringLiteral("s"), QStringLiteral("000000"), {.sublinhado = true}));
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->sublinhado);
    // An underlined entry was written without Foreground, so no text colour comes back.
    EXPECT_TRUE(sub->frente.isEmpty());

    // Line ends and tabs come back as written; a character XML cannot hold is refused rather
    // than read as part of the text.
    const QString linhas = QStringLiteral("a\r\nb\tc\rd");
    const auto comLinhas = fLerMarcacao(fMarcacaoLegenda(linhas, QStringLiteral("000000")));
    ASSERT_TRUE(comLinhas);
    EXPECT_EQ(comLinhas->texto, linhas);
    // A NUL cannot appear in XML, so the whole markup is refused instead of reading a truncated
    // text.
    EXPECT_FALSE(fLerMarcacao(fMarcacaoLegenda(QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                                               QStringLiteral("000000"))));

    // A separator is a Border with no text, height 1 and its colour with the leading byte removed.
    const auto sep = fLerMarcacao(kSeparadorLegenda1);
    ASSERT_TRUE(sep);
    EXPECT_FALSE(sep->temTexto);
    EXPECT_EQ(sep->altura, 1);
    EXPECT_EQ(sep->fundo, QStringLiteral("#C5C5C5"));

    // Eight digits lose their first two and six are kept; both come back upper case.
    EXPECT_EQ(fCorDaMarcacao(QStringLiteral("#80aBcDeF")), QStringLiteral("#ABCDEF"));
    EXPECT_EQ(fCorDaMarcacao(QStringLiteral("#abcdef")), QStringLiteral("#ABCDEF"));

    // Anything else is not a legend markup.
    for (const char* ruim :
         {"", "texto", "<Border", "<Border><Script/></Border>", "<Border/><Border/>",
          "<Border Padding='x'/>", "<Border Background='#12'/>", "<Border Height='-1'/>",
          "<Border><StackPanel><TextBlock Foreground='url(x)'/></StackPanel>"
          "</Border>",
          "<Border>solto</Border>", "<!DOCTYPE x [<!ENTITY a 'b'>]><Border/>",
          "<Border><StackPanel><TextBlock>&a;</TextBlock></StackPanel></Border>"})
        EXPECT_FALSE(fLerMarcacao(QString::fromUtf8(ruim))) << ruim;
}

TEST(MenuFormulario, GalleriesOfFontsAndSizes) {
    // The fixed list of five fonts comes first with ids 1 to 5, then a label row with id 0, then
    // the given fonts in the order given with ids restarting at 1, so Arial appears with ids 1 and
    // 2.
    const Galeria fontes = fGaleriaFontes(
        {QStringLiteral("DejaVu Sans"), QStringLiteral("Arial"), QStringLiteral("Z")});
    EXPECT_EQ(fontes.largura, 240);
    EXPECT_EQ(fontes.altura, 508);
    EXPECT_EQ(fontes.alturaLinha, 20);
    const std::vector<std::tuple<const char*, int, bool>> esperadas{
        {"Arial", 1, false},           {"MS Sans Serif", 2, false}, {"Tahoma", 3, false},
        {"Times New Roman", 4, false}, {"Verdana", 5, false},       {"Todas as fontes", 0, true},
        {"DejaVu Sans", 1, false},     {"Arial", 2, false},         {"Z", 3, false}};
    ASSERT_EQ(fontes.itens.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
        const auto& [caption, id, rotulo] = esperadas[i];
        EXPECT_EQ(fontes.itens[i].caption, QLatin1String(caption));
        EXPECT_EQ(fontes.itens[i].id, id) << caption;
        EXPECT_EQ(fontes.itens[i].rotulo, rotulo) << caption;
    }

    // Sixteen sizes of 17 pixels each fill exactly the 272-pixel height, and each caption is its
    // own id as a number.
    const Galeria tamanhos = fGaleriaTamanhos();
    EXPECT_EQ(tamanhos.largura, 42);
    EXPECT_EQ(tamanhos.altura, 272);
    EXPECT_EQ(tamanhos.alturaLinha, 17);
    QStringList captions;
    for (const Galeria::Item& i : tamanhos.itens) {
        captions << i.caption;
        EXPECT_EQ(i.caption.toInt(), i.id);
    }
    EXPECT_EQ(captions.join(QLatin1Char(',')),
              QStringLiteral("8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72"));
}

TEST(MenuFormulario, ContextRulesOfTheMainToolbar) {
    // Contexts that change nothing.
    for (int c : {503, 508, 12,  4,   222, 15,  17,  18,  16,  66,  89,  19,  205, 264, 24,
                  22,  21,  74,  160, 75,  76,  77,  171, 84,  83,  110, 78,  79,  111, 82,
                  67,  81,  231, 104, 221, 151, 98,  97,  103, 120, 121, 96,  99,  133, 132,
                  118, 119, 106, 92,  260, 257, 258, 259, 107, 108, 237, 238, 261, 51})
        EXPECT_TRUE(fContextoSemAjuste(c)) << c;
    // 999 stands for a context outside the list and must not be treated as one that needs no
    // adjustment.
    for (int c : {0, 1, 70, 71, 72, 73, 93, 94, 95, 125, 250, 87, 999})
        EXPECT_FALSE(fContextoSemAjuste(c)) << c;

    // For each id the toolbar item is expected shown in every context of mostrado and hidden in
    // every context of retirado; 87 and 250 are shown in each context tried.
    const struct {
        int id;
        std::vector<int> mostrado, retirado;
    } regras[] = {
        {73, {95, 72, 70, 71, 125, 93, 94}, {73, 74, 1, 250}},
        {74, {71, 95, 125, 93, 94, 73, 72}, {70, 1, 250}},
        {87, {1, 70, 71, 72, 73, 95, 999}, {}},
        {250, {1, 70, 71, 72, 73, 95, 999}, {}},
        {237, {1, 70, 71, 93, 999}, {73, 72, 95}},
        {238, {1, 70, 71, 93, 999}, {73, 72, 95}},
        {5, {71, 125, 93, 94}, {70, 72, 73, 95, 1}},
    };
    for (const auto& r : regras) {
        for (int c : r.mostrado) EXPECT_TRUE(fMostradoNoContexto(r.id, c)) << r.id << " em " << c;
        for (int c : r.retirado) EXPECT_FALSE(fMostradoNoContexto(r.id, c)) << r.id << " em " << c;
    }

    // Of a bar of 6: the last, the context itself and the listed ids are left alone.
    EXPECT_FALSE(fIgnoradoNoAjuste(1, 6, 5, 71));
    EXPECT_TRUE(fIgnoradoNoAjuste(6, 6, 5, 71));
    EXPECT_TRUE(fIgnoradoNoAjuste(2, 6, 73, 73));
    for (int id : {70, 71, 93, 94, 95, 125, 72, 503, 508})
        EXPECT_TRUE(fIgnoradoNoAjuste(3, 6, id, 1)) << id;

    // pLiberarMenu: second to the one before the last, but 503 and 508.
    const std::vector<std::pair<int, bool>> posicoes{{1, false}, {2, true}, {5, true}, {6, false}};
    for (const auto& [posicao, liberado] : posicoes)
        EXPECT_EQ(fLiberadoPorPosicao(posicao, 6, 10), liberado) << posicao;
    EXPECT_FALSE(fLiberadoPorPosicao(3, 6, 503));
    EXPECT_FALSE(fLiberadoPorPosicao(3, 6, 508));
}

TEST(MenuFormulario, FormatToolbarTableInBuildOrder) {
    QStringList linhas;
    // arg(id) fills %1, the two-string arg fills %2 and %3 together, and the last arg fills %4
    // with 1 where a new group begins.
    for (const ControleFormatacao& c : kControlesFormatacao)
        linhas << QStringLiteral("%1|%2|%3|%4")
                      .arg(c.id)
                      .arg(QString::fromUtf8(c.caption), QString::fromUtf8(c.dica))
                      .arg(c.iniciaGrupo ? 1 : 0);
    // Groups begin at Negrito, Alinhar à esquerda, Cor da fonte and Imagem; only Imagem has a tip
    // that differs from its caption.
    EXPECT_EQ(linhas, (QStringList{
                          QStringLiteral("199|Fonte|Fonte|0"),
                          QStringLiteral("200|Tamanho da fonte|Tamanho da fonte|0"),
                          QStringLiteral("193|Negrito|Negrito|1"),
                          QStringLiteral("194|Itálico|Itálico|0"),
                          QStringLiteral("195|Sublinhado|Sublinhado|0"),
                          QStringLiteral("202|Tachado|Tachado|0"),
                          QStringLiteral("196|Alinhar à esquerda|Alinhar à esquerda|1"),
                          QStringLiteral("197|Centralizar|Centralizar|0"),
                          QStringLiteral("198|Alinhar à direita|Alinhar à direita|0"),
                          QStringLiteral("201|Cor da fonte|Cor da fonte|1"),
                          QStringLiteral("203|Imagem|Inserir uma imagem|1"),
                      }));
}
