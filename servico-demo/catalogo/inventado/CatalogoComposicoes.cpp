// Composições do catálogo de exemplo. Cada composição só usa composições criadas antes dela,
// então a estrutura não tem ciclos e cada uma pode ser explodida logo ao nascer.

#include "catalogo/inventado/Catalogo.h"

#include "catalogo/Busca.h"

#include <map>
#include <stdexcept>

namespace {

// Pairs a label with a number whose meaning depends on the table: hours of work, bar diameter or
// tiles per square metre. Naming the type inside the loop lists is necessary, since nested braces
// alone give the range-for nothing to deduce.
struct TFaixa {
    const char* Texto;
    double Valor;
};

// Fills up to two "{}" marks, A in the first and B in the second. The second search starts again
// from the beginning, so A must not contain "{}" itself. A template with two marks called without
// B loses the second one, because B defaults to empty text.
std::string Com(std::string_view Modelo, std::string_view A, std::string_view B = {}) {
    std::string R(Modelo);
    auto P = R.find("{}");
    if (P != std::string::npos)
        R.replace(P, 2, A);
    P = R.find("{}");
    if (P != std::string::npos)
        R.replace(P, 2, B);
    return R;
}

} // namespace

// Creates the compositions from simple to nested: hourly labour, mortars and concretes, then the
// services that consume them, and lastly multi-stage works. Sections pass positions in
// FComposicoes to one another through local maps. Those positions stay valid because the vector
// only grows here. Moving a section above one it depends on breaks the lookups.
void TCatalogo::GerarComposicoes() {
    auto Ins = [&](std::string_view Familia, std::string_view Variante, double Quantidade) {
        // Insumo throws for an unknown family and variant, so the texts given to Ins must match
        // the input tables exactly, accents and punctuation included.
        return TItemComposicao{false, Insumo(Familia, Variante), Quantidade};
    };
    // Takes a position in FComposicoes, not a code; codes do not exist yet while the recipes are
    // being built.
    auto Sub = [](std::size_t Composicao, double Quantidade) {
        return TItemComposicao{true, Composicao, Quantidade};
    };
    // Registers one composition and returns its position, which callers may keep for Sub.
    // Quantities in Itens refer to one unit of Unidade.
    auto Nova = [&](const char* Grupo, const char* Classe, std::string Nome, const char* Unidade,
                    std::vector<TItemComposicao> Itens) {
        TComposicao C;
        C.Nome = std::move(Nome);
        C.Unidade = Unidade;
        C.Grupo = Grupo;
        C.Classe = Classe;
        // Reads C.Nome because the Nome parameter was moved from above.
        C.NomeNormalizado = NormalizarBusca(C.Nome);
        C.Itens = std::move(Itens);
        // Flattening needs just the items' targets, which are already stored and flattened. Doing
        // it before push_back means a composition cannot contain itself. Items added to C
        // afterwards would be missing from its price.
        Explodir(C);
        FComposicoes.push_back(std::move(C));
        return FComposicoes.size() - 1;
    };

    // ---- Mão de obra com encargos complementares (horista) ----
    const char* Profissoes[] = {"PEDREIRO",
                                "SERVENTE DE OBRAS",
                                "CARPINTEIRO DE FÔRMAS",
                                "CARPINTEIRO DE ESQUADRIAS",
                                "ARMADOR",
                                "AJUDANTE DE ARMADOR",
                                "ELETRICISTA",
                                "AUXILIAR DE ELETRICISTA",
                                "ENCANADOR OU BOMBEIRO HIDRÁULICO",
                                "AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO",
                                "PINTOR",
                                "AZULEJISTA OU LADRILHISTA",
                                "GESSEIRO",
                                "TELHADISTA",
                                "IMPERMEABILIZADOR",
                                "VIDRACEIRO",
                                "CALCETEIRO",
                                "OPERADOR DE BETONEIRA ESTACIONÁRIA OU MISTURADOR"};
    // The transparent comparator std::less<> lets Mo search with a string_view without building a
    // std::string.
    std::map<std::string, std::size_t, std::less<>> MO;
    for (const char* P : Profissoes) {
        // One hour of the trade plus one hour of seven complementary charges. Trades consumed
        // through Mo bring these charges along, whereas Ins("mo", ...) adds the bare wage. These
        // entries are created first, so PEDREIRO takes position 0.
        MO[P] = Nova(
            "MÃO DE OBRA COM ENCARGOS COMPLEMENTARES", "CUSTOS HORÁRIOS DE MÃO DE OBRA",
            std::string(P) + " COM ENCARGOS COMPLEMENTARES", "H",
            {Ins("mo", P, 1.0), Ins("enchorista", "ALIMENTAÇÃO", 1.0), Ins("enchorista", "TRANSPORTE", 1.0),
             Ins("enchorista", "EQUIPAMENTOS DE PROTEÇÃO INDIVIDUAL", 1.0),
             Ins("enchorista", "FERRAMENTAS", 1.0), Ins("enchorista", "EXAMES MÉDICOS OCUPACIONAIS", 1.0),
             Ins("enchorista", "SEGURO DE VIDA", 1.0), Ins("enchorista", "CURSO DE CAPACITAÇÃO", 1.0)});
    }
    auto Mo = [&](std::string_view P, double Horas) {
        // Uses find rather than operator[]: the latter would insert position 0 for an unknown
        // trade and silently charge a bricklayer instead of throwing.
        auto It = MO.find(P);
        if (It == MO.end())
            throw std::logic_error("profissão sem composição: " + std::string(P));
        return Sub(It->second, Horas);
    };
    const char* Pedreiro = "PEDREIRO";
    const char* Servente = "SERVENTE DE OBRAS";

    // ---- Argamassas ----
    struct TTraco {
        const char* Traco;
        const char* Materiais;
        // Amounts per M3 of mortar. Cal is 0 in the mixes of cement and sand, and the loop below
        // then leaves lime out.
        double Cimento, Cal, Areia;
    };
    const TTraco Tracos[] = {
        {"1:3", "CIMENTO E AREIA MÉDIA", 430, 0, 1.20},
        {"1:4", "CIMENTO E AREIA MÉDIA", 350, 0, 1.25},
        {"1:6", "CIMENTO E AREIA MÉDIA", 240, 0, 1.26},
        {"1:2:8", "CIMENTO, CAL E AREIA MÉDIA", 160, 125, 1.18},
        {"1:2:9", "CIMENTO, CAL E AREIA MÉDIA", 145, 115, 1.19},
        {"1:1:6", "CIMENTO, CAL E AREIA MÉDIA", 220, 85, 1.18},
        {"1:0,5:4,5", "CIMENTO, CAL E AREIA MÉDIA", 300, 55, 1.16},
    };
    std::map<std::string, std::size_t, std::less<>> Argamassa; // traço com preparo mecânico
    for (const auto& T : Tracos) {
        // Each mix produces two compositions, manual first and mechanical second, so seven mixes
        // give fourteen entries.
        for (bool Mecanico : {false, true}) {
            std::vector<TItemComposicao> Itens = {Ins("cimento", "COMPOSTO CP II-32", T.Cimento),
                                                  Ins("areia", "MÉDIA", T.Areia)};
            // A zero quantity would still create an item and show up in the flattened list, hence
            // the test.
            if (T.Cal > 0)
                Itens.push_back(Ins("cal", "CH-I", T.Cal));
            // The mixer replaces part of the labour: 4.2 helper hours plus 0.92 of equipment,
            // against 10.0 helper hours by hand.
            if (Mecanico) {
                Itens.push_back(Ins("equip", "BETONEIRA 400 L, MOTOR ELÉTRICO 2 CV", 0.92));
                Itens.push_back(Mo(Servente, 4.2));
            } else {
                Itens.push_back(Mo(Servente, 10.0));
            }
            auto C = Nova("ARGAMASSAS", "ARGAMASSAS E GRAUTES",
                          Com("ARGAMASSA TRAÇO {} (EM VOLUME DE {} ÚMIDA), PREPARO ", T.Traco, T.Materiais) +
                              (Mecanico ? "MECÂNICO COM BETONEIRA 400 L" : "MANUAL"),
                          "M3", std::move(Itens));
            // Only the mechanically mixed one is remembered, which agrees with the services below
            // whose names mention a mixer. Those services read the map with operator[], so their
            // key must be spelt exactly as in Tracos; a missing key would yield position 0.
            if (Mecanico)
                Argamassa[T.Traco] = C;
        }
    }

    // ---- Concretos preparados em obra ----
    std::map<int, std::size_t> Concreto; // fck -> composição com betoneira 400 L
    const struct {
        int Fck;
        // Amounts per M3 of concrete. Cement rises with strength while sand falls.
        double Cimento, Areia;
    } Fcks[] = {{15, 290, 0.75}, {20, 330, 0.72}, {25, 380, 0.68}, {30, 430, 0.65}};
    for (const auto& F : Fcks) {
        for (const char* Betoneira : {"400 L", "600 L"}) {
            // The string_view makes this compare characters; comparing the two pointers would test
            // addresses.
            bool Grande = std::string_view(Betoneira) == "600 L";
            // The additive is 0.3% of the cement amount, so FCK 25 takes 380 x 0.003 = 1.14. The
            // operator's hours equal the mixer's, 0.45 for the large one and 0.62 for the small,
            // and should change together. Sand varies with strength, while both gravels stay at
            // 0.42.
            auto C = Nova(
                "CONCRETOS", "ESTRUTURAS",
                "CONCRETO FCK = " + std::to_string(F.Fck) +
                    " MPA, TRAÇO EM MASSA SECA DE CIMENTO, AREIA MÉDIA, BRITA 1 E BRITA 2, PREPARO MECÂNICO "
                    "COM BETONEIRA " +
                    Betoneira,
                "M3",
                {Ins("cimento", "COMPOSTO CP II-32", F.Cimento), Ins("areia", "MÉDIA", F.Areia),
                 Ins("brita", "1 (9,5 A 19 MM)", 0.42), Ins("brita", "2 (19 A 38 MM)", 0.42),
                 Ins("aditivo", "PLASTIFICANTE MULTIFUNCIONAL", F.Cimento * 0.003),
                 Ins("equip",
                     Grande ? "BETONEIRA 600 L, MOTOR ELÉTRICO 3 CV" : "BETONEIRA 400 L, MOTOR ELÉTRICO 2 CV",
                     Grande ? 0.45 : 0.62),
                 Mo("OPERADOR DE BETONEIRA ESTACIONÁRIA OU MISTURADOR", Grande ? 0.45 : 0.62),
                 Mo(Servente, Grande ? 2.3 : 2.8)});
            // Keeps the 400 L variant; the concreting section later takes the FCK 25 entry from
            // here.
            if (!Grande)
                Concreto[F.Fck] = C;
        }
    }

    // ---- Chapisco ----
    for (const char* Local : {"ALVENARIAS E ESTRUTURAS DE CONCRETO INTERNAS",
                              "ALVENARIAS E ESTRUTURAS DE CONCRETO DE FACHADA", "TETO OU FUNDO DE LAJE"}) {
        // Ceilings need more bricklayer time, 0.16 hours against 0.10, with the same mortar and
        // helper time.
        bool Teto = std::string_view(Local).starts_with("TETO");
        Nova("REVESTIMENTO DE PAREDES E TETOS", "REVESTIMENTOS",
             Com("CHAPISCO APLICADO EM {}, COM COLHER DE PEDREIRO, ARGAMASSA TRAÇO 1:3 PREPARADA EM "
                 "BETONEIRA 400 L",
                 Local),
             "M2", {Sub(Argamassa["1:3"], 0.0042), Mo(Pedreiro, Teto ? 0.16 : 0.10), Mo(Servente, 0.03)});
    }
    for (const char* Local : {"PAREDES INTERNAS", "FACHADA"}) {
        // Uses ready-made mortar as a plain input, so unlike the troweled kind above it pulls in
        // no mixer and no sand.
        Nova("REVESTIMENTO DE PAREDES E TETOS", "REVESTIMENTOS",
             Com("CHAPISCO ROLADO APLICADO EM {}, COM ARGAMASSA INDUSTRIALIZADA", Local), "M2",
             {Ins("argind", "MULTIUSO PARA REVESTIMENTO E ASSENTAMENTO", 2.4),
              Ins("aditivo", "PLASTIFICANTE MULTIFUNCIONAL", 0.05), Mo(Pedreiro, 0.08), Mo(Servente, 0.02)});
    }

    // ---- Massa única e emboço ----
    for (const char* Local : {"FACES INTERNAS DE PAREDES", "FACHADA COM PRESENÇA DE VÃOS"}) {
        for (int Esp : {10, 20, 25}) {
            bool Fachada = std::string_view(Local).starts_with("FACHADA");
            // Mortar volume per square metre is the thickness in metres plus 15%: 20 mm gives 0.02
            // x 1.15 = 0.023 M3. At that thickness the bricklayer takes 0.35 + 0.20 = 0.55 hours
            // indoors or 0.68 on a facade, and the helper 0.18 + 0.12 = 0.30. Dividing by 1000.0
            // matters, as integer division would give zero.
            Nova("REVESTIMENTO DE PAREDES E TETOS", "REVESTIMENTOS",
                 Com("MASSA ÚNICA PARA RECEBIMENTO DE PINTURA, ARGAMASSA TRAÇO 1:2:8 PREPARADA EM BETONEIRA "
                     "400 L, APLICADA MANUALMENTE EM {}, ESPESSURA DE {} MM",
                     Local, std::to_string(Esp)),
                 "M2",
                 {Sub(Argamassa["1:2:8"], Esp / 1000.0 * 1.15),
                  Mo(Pedreiro, (Fachada ? 0.48 : 0.35) + 0.01 * Esp), Mo(Servente, 0.18 + 0.006 * Esp)});
        }
    }
    for (const char* Local : {"PAREDES INTERNAS DE ÁREAS MOLHADAS", "PAREDES EXTERNAS"}) {
        // The thickness is fixed at 20 mm, so 0.023 is the figure the formula above gives for it.
        // A new thickness needs the name and this quantity changed together.
        Nova("REVESTIMENTO DE PAREDES E TETOS", "REVESTIMENTOS",
             Com("EMBOÇO PARA RECEBIMENTO DE CERÂMICA EM {}, ARGAMASSA TRAÇO 1:2:8 PREPARADA EM BETONEIRA "
                 "400 L, ESPESSURA DE 20 MM",
                 Local),
             "M2", {Sub(Argamassa["1:2:8"], 0.023), Mo(Pedreiro, 0.52), Mo(Servente, 0.29)});
    }

    // ---- Alvenarias ----
    const struct {
        const char* Bloco;
        double Face; // blocos por metro quadrado, sem perdas
        const char* Espessura;
        // The same width as Espessura, but as a number for the mortar calculation; the text keeps
        // the decimal comma for the name. Both must agree.
        double Largura;
    } Ceramicos[] = {{"9 X 19 X 19", 25.0, "9", 9},
                     {"11,5 X 19 X 19", 25.0, "11,5", 11.5},
                     {"14 X 19 X 19", 25.0, "14", 14},
                     {"19 X 19 X 29", 16.67, "19", 19}};
    for (const auto& B : Ceramicos) {
        for (bool Vaos : {false, true}) {
            // Blocks carry 5% of loss: 25 per square metre become 26.25. Mortar grows in
            // proportion to the wall width, starting at 0.0105 M3 for 9 cm, so 14 cm takes about
            // 0.0163. Openings raise the labour and add the mesh below.
            std::vector<TItemComposicao> Itens = {
                Ins("blococer", B.Bloco, B.Face * 1.05), Sub(Argamassa["1:2:8"], 0.0105 * B.Largura / 9.0),
                Mo(Pedreiro, Vaos ? 0.95 : 0.75), Mo(Servente, Vaos ? 0.48 : 0.38)};
            if (Vaos)
                Itens.push_back(Ins("telaalv", "LARGURA 7,5 CM", 0.8));
            // The ending matters beyond display: the multi-stage section finds the 9 cm wall
            // without openings by the start of this name, up to "SEM". Rewording it makes that
            // search throw.
            Nova("ALVENARIA DE VEDAÇÃO", "PAREDES E PAINÉIS",
                 Com("ALVENARIA DE VEDAÇÃO DE BLOCOS CERÂMICOS FURADOS NA HORIZONTAL DE {} CM, ESPESSURA {} "
                     "CM, ARGAMASSA TRAÇO 1:2:8 PREPARADA EM BETONEIRA, ",
                     B.Bloco, B.Espessura) +
                     (Vaos ? "COM VÃOS" : "SEM VÃOS"),
                 "M2", std::move(Itens));
        }
    }
    for (const char* Bloco : {"9 X 19 X 39", "14 X 19 X 39", "19 X 19 X 39"}) {
        // Bloco serves both as part of the name and as the variant key. The 0.012 M3 of mortar is
        // the same for the three widths, unlike the ceramic blocks above.
        Nova("ALVENARIA DE VEDAÇÃO", "PAREDES E PAINÉIS",
             Com("ALVENARIA DE VEDAÇÃO DE BLOCOS VAZADOS DE CONCRETO DE {} CM, ARGAMASSA TRAÇO 1:0,5:4,5 "
                 "PREPARADA EM BETONEIRA",
                 Bloco),
             "M2",
             {Ins("blococon", Bloco, 13.1), Sub(Argamassa["1:0,5:4,5"], 0.012), Mo(Pedreiro, 0.68),
              Mo(Servente, 0.34)});
    }
    for (const char* Fbk : {"4,5", "8", "12"}) {
        // The key for the block is its strength alone, since the dimensions are the same for the
        // three. Mortar and labour do not vary with strength, so any price difference comes from
        // the block.
        Nova("ALVENARIA ESTRUTURAL", "PAREDES E PAINÉIS",
             Com("ALVENARIA ESTRUTURAL DE BLOCOS DE CONCRETO 14 X 19 X 39 CM, FBK = {} MPA, ARGAMASSA TRAÇO "
                 "1:0,5:4,5 PREPARADA EM BETONEIRA",
                 Fbk),
             "M2",
             {Ins("blocoest", Fbk, 13.1), Sub(Argamassa["1:0,5:4,5"], 0.014), Mo(Pedreiro, 0.82),
              Mo(Servente, 0.41)});
    }

    // ---- Contrapiso ----
    for (bool Aderido : {true, false}) {
        for (int Cm : {2, 3, 4, 5}) {
            // Thickness is in centimetres here: 4 cm gives 4 / 100 x 1.1 = 0.044 M3 of mortar,
            // 0.33 bricklayer hours and 0.28 helper hours. Two bonding modes and four thicknesses
            // make eight compositions.
            std::vector<TItemComposicao> Itens = {Sub(Argamassa["1:4"], Cm / 100.0 * 1.1),
                                                  Mo(Pedreiro, 0.25 + 0.02 * Cm),
                                                  Mo(Servente, 0.20 + 0.02 * Cm)};
            // The bonded kind takes extra cement on top of what the mortar already contains.
            // Explodir adds both amounts into a single cement entry.
            if (Aderido)
                Itens.push_back(Ins("cimento", "COMPOSTO CP II-32", 2.0));
            Nova("CONTRAPISOS", "PISOS",
                 Com("CONTRAPISO EM ARGAMASSA TRAÇO 1:4 PREPARADA EM BETONEIRA 400 L, {}, ESPESSURA DE {} CM",
                     Aderido ? "ADERIDO SOBRE LAJE" : "NÃO ADERIDO, SOBRE CAMADA SEPARADORA",
                     std::to_string(Cm)),
                 "M2", std::move(Itens));
        }
    }

    // ---- Revestimentos cerâmicos ----
    for (const char* Formato : {"30 X 30", "45 X 45", "60 X 60"}) {
        // The largest plate changes several figures at once: AC II adhesive instead of AC I, 5.6
        // of it instead of 4.9, less grout and more tiler time.
        bool Grande = std::string_view(Formato) == "60 X 60";
        Nova("REVESTIMENTO CERÂMICO", "PISOS",
             Com("REVESTIMENTO CERÂMICO PARA PISO COM PLACAS DE {} CM, PEI 4, ASSENTADAS COM ARGAMASSA "
                 "COLANTE, REJUNTADAS",
                 Formato),
             "M2",
             {Ins("piso", Formato, 1.05),
              Ins("colante", Grande ? "AC II" : "AC I PARA CERÂMICAS", Grande ? 5.6 : 4.9),
              Ins("rejunte", "CIMENTÍCIO, QUALQUER COR", Grande ? 0.22 : 0.31),
              Mo("AZULEJISTA OU LADRILHISTA", Grande ? 0.46 : 0.40), Mo(Servente, 0.20)});
    }
    for (const char* Formato : {"20 X 20", "25 X 35", "33 X 45"}) {
        Nova("REVESTIMENTO CERÂMICO", "REVESTIMENTOS",
             Com("REVESTIMENTO CERÂMICO PARA PAREDES INTERNAS COM PLACAS DE {} CM, ASSENTADAS COM ARGAMASSA "
                 "COLANTE, ATÉ A ALTURA DO TETO",
                 Formato),
             "M2",
             {Ins("azulejo", Formato, 1.06), Ins("colante", "AC I PARA CERÂMICAS", 4.6),
              Ins("rejunte", "CIMENTÍCIO, QUALQUER COR", 0.28), Mo("AZULEJISTA OU LADRILHISTA", 0.55),
              Mo(Servente, 0.25)});
    }
    for (const char* Formato : {"POLIDO, FORMATO 60 X 60", "POLIDO, FORMATO 80 X 80"}) {
        // Formato already carries "POLIDO, FORMATO", because the whole text is the input's variant
        // key; shortening it for the name would break the lookup.
        Nova("REVESTIMENTO CERÂMICO", "PISOS",
             Com("PISO EM PORCELANATO {} CM, ASSENTADO COM ARGAMASSA COLANTE AC III-E, REJUNTE FLEXÍVEL",
                 Formato),
             "M2",
             {Ins("porcelanato", Formato, 1.05), Ins("colante", "AC III-E PARA PORCELANATO", 5.5),
              Ins("rejunte", "FLEXÍVEL, QUALQUER COR", 0.18), Mo("AZULEJISTA OU LADRILHISTA", 0.58),
              Mo(Servente, 0.24)});
    }

    // ---- Pinturas ----
    for (const char* Tinta : {"ACRÍLICA PREMIUM, COR BRANCO FOSCO", "LÁTEX PVA, COR BRANCO"}) {
        for (const char* Onde : {"PAREDES", "TETO"}) {
            bool Teto = std::string_view(Onde) == "TETO";
            // Consumption is equal for walls and ceilings, and just the painter's hours differ.
            // The painted wall near the end looks up the premium acrylic entry for walls by the
            // start of this name.
            Nova("PINTURAS", "REVESTIMENTOS",
                 Com("APLICAÇÃO MANUAL DE PINTURA COM TINTA {} EM {}, DUAS DEMÃOS", Tinta, Onde), "M2",
                 {Ins("tinta", Tinta, 0.34), Ins("lixa", "120", 0.1), Mo("PINTOR", Teto ? 0.24 : 0.18),
                  Mo(Servente, 0.05)});
        }
    }
    // The wall entry is also found by name later on, so its opening words must match the search
    // there.
    for (const char* Onde : {"PAREDES", "TETO"}) {
        Nova("PINTURAS", "REVESTIMENTOS",
             Com("APLICAÇÃO MANUAL DE FUNDO SELADOR ACRÍLICO EM {}, UMA DEMÃO", Onde), "M2",
             {Ins("selador", "FUNDO SELADOR ACRÍLICO PIGMENTADO", 0.12), Mo("PINTOR", 0.07),
              Mo(Servente, 0.02)});
    }
    for (const char* Massa : {"CORRIDA PVA", "ACRÍLICA"}) {
        Nova("PINTURAS", "REVESTIMENTOS",
             Com("APLICAÇÃO E LIXAMENTO DE MASSA {} EM PAREDES, DUAS DEMÃOS", Massa), "M2",
             {Ins("massa", Massa, 0.9), Ins("lixa", "150", 0.4), Mo("PINTOR", 0.35), Mo(Servente, 0.08)});
    }
    // The empty variant in Ins("aguarras", "") selects a family with a single input, whose key has
    // nothing after the bar.
    Nova("PINTURAS", "REVESTIMENTOS",
         "PINTURA COM TINTA ESMALTE SINTÉTICO BRILHANTE EM ESQUADRIAS DE MADEIRA, DUAS DEMÃOS", "M2",
         {Ins("tinta", "ESMALTE SINTÉTICO BRILHANTE, COR BRANCO", 0.24), Ins("aguarras", "", 0.05),
          Ins("lixa", "150", 0.5), Mo("PINTOR", 0.42)});
    Nova("PINTURAS", "PISOS", "PINTURA DE PISO COM TINTA ACRÍLICA, APLICAÇÃO MANUAL, DUAS DEMÃOS", "M2",
         {Ins("tinta", "ACRÍLICA PARA PISO, CORES DIVERSAS", 0.30), Mo("PINTOR", 0.15), Mo(Servente, 0.04)});

    // ---- Armação ----
    for (const auto& [Bitola, D] :
         {TFaixa{"8,0", 8.0}, TFaixa{"10,0", 10.0}, TFaixa{"12,5", 12.5}, TFaixa{"16,0", 16.0}}) {
        // Labour per kilogram is inversely proportional to the diameter, as thinner bars mean more
        // metres to handle. For 10 mm it is 0.9 / 10 = 0.09 hours of the fitter and 0.03 of the
        // assistant; for 8 mm, 0.1125 and 0.0375. Steel includes 10% on top of the finished
        // kilogram.
        Nova("ARMAÇÃO", "ESTRUTURAS",
             Com("ARMAÇÃO DE PILAR OU VIGA DE ESTRUTURA CONVENCIONAL DE CONCRETO ARMADO COM AÇO CA-50 DE {} "
                 "MM, CORTE, DOBRA E MONTAGEM",
                 Bitola),
             "KG",
             {Ins("ca50", Bitola, 1.10), Ins("arame", "RECOZIDO 18 BWG, 1,25 MM", 0.025),
              Ins("espacador", "CIRCULAR PLÁSTICO, COBRIMENTO 30 MM", 0.6), Mo("ARMADOR", 0.9 / D),
              Mo("AJUDANTE DE ARMADOR", 0.3 / D)});
    }
    for (const char* Bitola : {"8,0", "10,0"}) {
        // Slabs use fixed hours instead of the diameter formula, and a different spacer. The 8,0
        // entry is reused by the solid slab at the end.
        Nova("ARMAÇÃO", "ESTRUTURAS",
             Com("ARMAÇÃO DE LAJE DE ESTRUTURA CONVENCIONAL DE CONCRETO ARMADO COM AÇO CA-50 DE {} MM, "
                 "CORTE, DOBRA E MONTAGEM",
                 Bitola),
             "KG",
             {Ins("ca50", Bitola, 1.10), Ins("arame", "RECOZIDO 18 BWG, 1,25 MM", 0.020),
              Ins("espacador", "TIPO CADEIRINHA, COBRIMENTO 25 MM", 0.4), Mo("ARMADOR", 0.07),
              Mo("AJUDANTE DE ARMADOR", 0.025)});
    }
    Nova("ARMAÇÃO", "ESTRUTURAS", "ARMAÇÃO DE ESTRIBOS COM AÇO CA-60 DE 5,0 MM, CORTE, DOBRA E MONTAGEM",
         "KG",
         {Ins("ca60", "5,0", 1.10), Ins("arame", "RECOZIDO 18 BWG, 1,25 MM", 0.03), Mo("ARMADOR", 0.19),
          Mo("AJUDANTE DE ARMADOR", 0.06)});

    // ---- Fôrmas ----
    for (const char* Peca : {"PILARES RETANGULARES", "VIGAS", "LAJES MACIÇAS"}) {
        for (int Usos : {2, 4}) {
            bool Laje = std::string_view(Peca) == "LAJES MACIÇAS";
            // Sheets are spread over the number of uses: 1.15 / 4 = 0.2875 per square metre. The
            // timber figures are stated for two uses, hence the "* 2": battens take 1.8 with two
            // uses and 1.8 / 4 x 2 = 0.9 with four. Nails, release agent and labour recur at each
            // use and are not divided.
            Nova("FÔRMAS", "ESTRUTURAS",
                 Com("FABRICAÇÃO, MONTAGEM E DESMONTAGEM DE FÔRMA PARA {}, EM CHAPA DE MADEIRA COMPENSADA "
                     "RESINADA, E = 17 MM, {} UTILIZAÇÕES",
                     Peca, std::to_string(Usos)),
                 "M2",
                 {Ins("compensado", "RESINADA PARA FÔRMA DE CONCRETO, E = 17 MM", 1.15 / Usos),
                  Ins("madeira", "SARRAFO 2,5 X 10 CM", 1.8 / Usos * 2),
                  Ins("madeira", "PONTALETE 7,5 X 7,5 CM", Laje ? 1.4 / Usos * 2 : 0.6 / Usos * 2),
                  Ins("prego", "18 X 27 (2 1/2 X 10)", 0.08), Ins("desmoldante", "", 0.02),
                  Mo("CARPINTEIRO DE FÔRMAS", Laje ? 0.65 : 0.95), Mo(Servente, 0.22)});
        }
    }

    // ---- Concretagem ----
    for (const char* Peca : {"PILARES", "VIGAS E LAJES"}) {
        for (const char* Classe : {"25", "30"}) {
            // Ready-mixed concrete enters as an input with 10% extra, and the class text doubles
            // as its key. Pump time is much lower than vibrator time because both are per M3.
            Nova("CONCRETAGEM", "ESTRUTURAS",
                 Com("CONCRETAGEM DE {} COM CONCRETO USINADO C{}, LANÇAMENTO COM BOMBA, ADENSAMENTO E "
                     "ACABAMENTO",
                     Peca, Classe),
                 "M3",
                 {Ins("usinado", Classe, 1.10),
                  Ins("equip", "AUTOBOMBA DE CONCRETO, LANÇA DE 36 M, 45 M3/H", 0.06),
                  Ins("equip", "VIBRADOR DE IMERSÃO, PONTEIRA DE 45 MM, MOTOR ELÉTRICO 2 CV", 0.30),
                  Mo(Pedreiro, 0.40), Mo(Servente, 1.60), Mo("CARPINTEIRO DE FÔRMAS", 0.10)});
        }
        // Sits outside the class loop, so there is one site-mixed entry per kind of piece. Nesting
        // the concrete multiplies its recipe: 380 of cement x 1.10 = 418 per M3 placed, along with
        // the mixer, its operator and the helper hours, to which the 3.80 here are added.
        Nova("CONCRETAGEM", "ESTRUTURAS",
             Com("CONCRETAGEM DE {} COM CONCRETO FCK = 25 MPA PREPARADO EM OBRA, LANÇAMENTO COM BALDES, "
                 "ADENSAMENTO E ACABAMENTO",
                 Peca),
             "M3",
             {Sub(Concreto[25], 1.10),
              Ins("equip", "VIBRADOR DE IMERSÃO, PONTEIRA DE 45 MM, MOTOR ELÉTRICO 2 CV", 0.40),
              Mo(Pedreiro, 0.90), Mo(Servente, 3.80)});
    }

    // ---- Instalações hidráulicas ----
    const TFaixa Agua[] = {{"20", 0.10}, {"25", 0.12}, {"32", 0.15}, {"40", 0.19}, {"50", 0.23}};
    for (const auto& T : Agua) {
        // Valor is the plumber's hours per metre, and the assistant works half of that: DN 32
        // takes 0.15 and 0.075. The elbow's variant reads "DN 32 MM", so its key is built with
        // Com, while the pipe's key is the bare number.
        Nova("INSTALAÇÕES HIDRÁULICAS", "INSTALAÇÕES",
             Com("TUBO PVC SOLDÁVEL, DN {} MM, INSTALADO EM RAMAL DE DISTRIBUIÇÃO DE ÁGUA FRIA - "
                 "FORNECIMENTO E INSTALAÇÃO",
                 T.Texto),
             "M",
             {Ins("tubo", T.Texto, 1.05), Ins("joelho", Com("DN {} MM", T.Texto), 0.25),
              Ins("adesivo", "175 G", 0.02), Ins("lixaagua", "100", 0.02),
              Mo("ENCANADOR OU BOMBEIRO HIDRÁULICO", T.Valor),
              Mo("AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO", T.Valor / 2)});
    }
    const struct {
        const char* Dn;
        // Full variant text of the elbow, kept in the table beside the pipe's bare diameter; the
        // two must name the same size.
        const char* Joelho;
        double Horas;
    } Esgoto[] = {{"40", "90 GRAUS, DN 40 MM", 0.14},
                  {"50", "90 GRAUS, DN 50 MM", 0.16},
                  {"75", "90 GRAUS, DN 75 MM", 0.20},
                  {"100", "90 GRAUS, DN 100 MM", 0.25}};
    for (const auto& T : Esgoto) {
        // As with water pipes, the assistant gets half the plumber's hours: 0.125 for DN 100. The
        // 0.3 elbow is an average per metre of pipe, not a whole piece.
        Nova("INSTALAÇÕES SANITÁRIAS", "INSTALAÇÕES",
             Com("TUBO PVC, SÉRIE NORMAL, ESGOTO PREDIAL, DN {} MM, INSTALADO EM RAMAL DE ESGOTO - "
                 "FORNECIMENTO E INSTALAÇÃO",
                 T.Dn),
             "M",
             {Ins("esgoto", T.Dn, 1.05), Ins("joelhoesg", T.Joelho, 0.3), Ins("adesivo", "175 G", 0.015),
              Mo("ENCANADOR OU BOMBEIRO HIDRÁULICO", T.Horas),
              Mo("AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO", T.Horas / 2)});
    }
    for (const char* Bitola : {"3/4\"", "1\""}) {
        // The inch mark is part of the variant key as well as the name, so it must stay escaped in
        // the list above.
        Nova("INSTALAÇÕES HIDRÁULICAS", "INSTALAÇÕES",
             Com("REGISTRO DE GAVETA BRUTO, LATÃO, ROSCÁVEL, {}, INSTALADO EM RAMAL DE ÁGUA - FORNECIMENTO E "
                 "INSTALAÇÃO",
                 Bitola),
             "UN",
             {Ins("registro", Bitola, 1.0), Ins("fita", "10", 0.12),
              Mo("ENCANADOR OU BOMBEIRO HIDRÁULICO", 0.33),
              Mo("AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO", 0.16)});
    }
    Nova("LOUÇAS E METAIS", "INSTALAÇÕES",
         "BACIA SANITÁRIA COM CAIXA ACOPLADA DE LOUÇA BRANCA, INSTALADA - FORNECIMENTO E INSTALAÇÃO", "UN",
         {Ins("bacia", "COM CAIXA ACOPLADA DE LOUÇA BRANCA", 1.0),
          Ins("parafuso", "DE AÇO ZINCADO COM BUCHA 8 MM", 2.0), Mo("ENCANADOR OU BOMBEIRO HIDRÁULICO", 1.2),
          Mo("AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO", 0.6)});
    Nova("LOUÇAS E METAIS", "INSTALAÇÕES",
         "LAVATÓRIO DE LOUÇA BRANCA SUSPENSO COM TORNEIRA CROMADA DE MESA, INSTALADO - FORNECIMENTO E "
         "INSTALAÇÃO",
         "UN",
         {Ins("lavatorio", "SUSPENSO, 29,5 X 39 CM", 1.0),
          Ins("torneira", "METÁLICA CROMADA DE MESA PARA LAVATÓRIO, 1/2\"", 1.0),
          Ins("parafuso", "DE AÇO ZINCADO COM BUCHA 8 MM", 2.0), Mo("ENCANADOR OU BOMBEIRO HIDRÁULICO", 0.9),
          Mo("AUXILIAR DE ENCANADOR OU BOMBEIRO HIDRÁULICO", 0.45)});

    // ---- Instalações elétricas ----
    std::map<std::string, std::size_t, std::less<>> Cabo, Eletroduto, Dispositivo;
    const TFaixa Cabos[] = {{"1,5", 0.020}, {"2,5", 0.024}, {"4", 0.030}, {"6", 0.036}, {"10", 0.048}};
    for (const auto& T : Cabos) {
        // The position is kept under the cable's gauge so the outlet and lighting points can nest
        // it. Unlike plumbing, electrician and assistant receive the same hours per metre.
        Cabo[T.Texto] = Nova(
            "INSTALAÇÕES ELÉTRICAS", "INSTALAÇÕES",
            Com("CABO DE COBRE FLEXÍVEL ISOLADO, {} MM², ANTICHAMA 450/750 V, PARA CIRCUITOS TERMINAIS - "
                "FORNECIMENTO E INSTALAÇÃO",
                T.Texto),
            "M",
            {Ins("cabo", T.Texto, 1.05), Mo("ELETRICISTA", T.Valor), Mo("AUXILIAR DE ELETRICISTA", T.Valor)});
    }
    const TFaixa Dutos[] = {{"20 MM (1/2\")", 0.10}, {"25 MM (3/4\")", 0.12}, {"32 MM (1\")", 0.15}};
    for (const auto& T : Dutos) {
        // The key is the full label, inch mark included, and the points below must repeat it
        // exactly.
        Eletroduto[T.Texto] = Nova("INSTALAÇÕES ELÉTRICAS", "INSTALAÇÕES",
                                   Com("ELETRODUTO FLEXÍVEL CORRUGADO, PVC, DN {}, PARA CIRCUITOS TERMINAIS, "
                                       "INSTALADO EM PAREDE - FORNECIMENTO E INSTALAÇÃO",
                                       T.Texto),
                                   "M",
                                   {Ins("eletroflex", T.Texto, 1.05), Mo("ELETRICISTA", T.Valor),
                                    Mo("AUXILIAR DE ELETRICISTA", T.Valor)});
    }
    for (const char* D :
         {"MONOPOLAR 10 A", "MONOPOLAR 16 A", "MONOPOLAR 20 A", "MONOPOLAR 32 A", "BIPOLAR 32 A"}) {
        // The returned position is dropped because no later composition nests a breaker.
        Nova("INSTALAÇÕES ELÉTRICAS", "INSTALAÇÕES",
             Com("DISJUNTOR TERMOMAGNÉTICO {}, PADRÃO DIN, EM QUADRO DE DISTRIBUIÇÃO - FORNECIMENTO E "
                 "INSTALAÇÃO",
                 D),
             "UN", {Ins("disjuntor", D, 1.0), Mo("ELETRICISTA", 0.25), Mo("AUXILIAR DE ELETRICISTA", 0.25)});
    }
    for (const char* D : {"TOMADA 2P+T 10 A 250 V", "TOMADA 2P+T 20 A 250 V",
                          "INTERRUPTOR SIMPLES 10 A 250 V", "INTERRUPTOR PARALELO 10 A 250 V"}) {
        // Stored by the same text that selects the input, for the two point compositions that
        // follow.
        Dispositivo[D] =
            Nova("INSTALAÇÕES ELÉTRICAS", "INSTALAÇÕES",
                 Com("{}, DE EMBUTIR, COM SUPORTE E PLACA - FORNECIMENTO E INSTALAÇÃO", D), "UN",
                 {Ins("tomada", D, 1.0), Mo("ELETRICISTA", 0.32), Mo("AUXILIAR DE ELETRICISTA", 0.32)});
    }
    // Nests four compositions, and these in turn nest labour. Electrician time comes solely from
    // them: 0.32 for the outlet, 6.2 x 0.10 for the conduit and 19.5 x 0.024 for the cable, 1.408
    // hours in all. The cable input becomes 19.5 x 1.05 = 20.475 metres. Bricklayer and helper
    // hours listed here are added to the helper time inside the mortar.
    Nova("INSTALAÇÕES ELÉTRICAS", "INSTALAÇÕES",
         "PONTO DE TOMADA RESIDENCIAL COM TOMADA 2P+T 10 A, CAIXA 4 X 2\", ELETRODUTO, CABO, RASGO, QUEBRA E "
         "CHUMBAMENTO",
         "UN",
         {Sub(Dispositivo["TOMADA 2P+T 10 A 250 V"], 1.0), Ins("caixaluz", "4 X 2\" RETANGULAR", 1.0),
          Sub(Eletroduto["20 MM (1/2\")"], 6.2), Sub(Cabo["2,5"], 19.5), Sub(Argamassa["1:3"], 0.0021),
          Mo(Pedreiro, 0.35), Mo(Servente, 0.35)});
    // Unlike the outlet point, it lists electrician hours directly, because the luminaire enters
    // as a bare input with no installation labour of its own. The total is 0.32 + 7.5 x 0.10 + 22
    // x 0.020 + 0.30 = 1.81 hours.
    Nova("INSTALAÇÕES ELÉTRICAS", "INSTALAÇÕES",
         "PONTO DE ILUMINAÇÃO RESIDENCIAL COM INTERRUPTOR SIMPLES, LUMINÁRIA PLAFON LED, CAIXAS, ELETRODUTO, "
         "CABO, RASGO, QUEBRA E CHUMBAMENTO",
         "UN",
         {Sub(Dispositivo["INTERRUPTOR SIMPLES 10 A 250 V"], 1.0), Ins("caixaluz", "4 X 2\" RETANGULAR", 1.0),
          Ins("caixaluz", "OCTOGONAL 3 X 3\"", 1.0),
          Ins("luminaria", "PLAFON REDONDO COM LÂMPADA LED 18 W", 1.0), Sub(Eletroduto["20 MM (1/2\")"], 7.5),
          Sub(Cabo["1,5"], 22.0), Sub(Argamassa["1:3"], 0.0024), Mo(Pedreiro, 0.40), Mo(Servente, 0.40),
          Mo("ELETRICISTA", 0.30)});

    // ---- Movimento de terra ----
    for (const auto& T : {TFaixa{"MENOR OU IGUAL A 1,30 M", 2.6}, TFaixa{"ENTRE 1,30 M E 2,00 M", 3.4}}) {
        // Valor is helper hours per M3; manual digging has no other cost, so the labour share of
        // this composition is 100%.
        Nova("MOVIMENTO DE TERRA", "INFRAESTRUTURA",
             Com("ESCAVAÇÃO MANUAL DE VALA COM PROFUNDIDADE {}", T.Texto), "M3", {Mo(Servente, T.Valor)});
    }
    for (const auto& T : {TFaixa{"1,5", 0.050}, TFaixa{"3,0", 0.062}}) {
        // Valor applies to both the machine and its operator, who work the same time. The operator
        // enters through Ins because Profissoes has no such trade, so Mo would throw; the
        // complementary charges are therefore not included for that worker.
        Nova("MOVIMENTO DE TERRA", "INFRAESTRUTURA",
             Com("ESCAVAÇÃO MECANIZADA DE VALA COM PROFUNDIDADE ATÉ {} M, COM ESCAVADEIRA HIDRÁULICA DE 0,80 "
                 "M3",
                 T.Texto),
             "M3",
             {Ins("equip", "ESCAVADEIRA HIDRÁULICA SOBRE ESTEIRAS, CAÇAMBA 0,80 M3, 110 HP", T.Valor),
              Ins("mo", "OPERADOR DE ESCAVADEIRA", T.Valor), Mo(Servente, 0.10)});
    }
    Nova("MOVIMENTO DE TERRA", "INFRAESTRUTURA",
         "REATERRO MANUAL DE VALAS COM COMPACTAÇÃO MECANIZADA COM COMPACTADOR DE PERCUSSÃO", "M3",
         {Ins("equip", "COMPACTADOR DE SOLOS DE PERCUSSÃO (SAPO), MOTOR A GASOLINA 4 CV", 0.30),
          Mo(Servente, 1.20)});
    for (const auto& T :
         {TFaixa{"6 M3, 184 CV", 0.0120}, TFaixa{"10 M3, 230 CV", 0.0080}, TFaixa{"14 M3, 360 CV", 0.0060}}) {
        // The unit combines volume and distance, so users multiply by both. The truck's key is the
        // label with its prefix restored by Com, and the driver, like the excavator operator,
        // enters as a bare wage with the truck's hours.
        Nova("TRANSPORTES", "INFRAESTRUTURA",
             Com("TRANSPORTE DE MATERIAL A GRANEL COM CAMINHÃO BASCULANTE {}, EM VIA URBANA PAVIMENTADA",
                 T.Texto),
             "M3XKM",
             {Ins("equip", Com("CAMINHÃO BASCULANTE {}", T.Texto), T.Valor),
              Ins("mo", "MOTORISTA DE CAMINHÃO", T.Valor)});
    }

    // ---- Cobertura e impermeabilização ----
    for (const auto& T :
         {TFaixa{"CERÂMICA TIPO ROMANA, 41 X 24 CM", 16}, TFaixa{"CERÂMICA COLONIAL, 46 X 16 CM", 24},
          TFaixa{"CERÂMICA TIPO AMERICANA, 42 X 26 CM", 15}}) {
        // Valor counts tiles per square metre, with 5% for breakage: 16 becomes 16.8. Labour is
        // the same for the three kinds.
        Nova("COBERTURAS", "COBERTURAS",
             Com("TELHAMENTO COM TELHA {}, ATÉ DUAS ÁGUAS, INCLUSO TRANSPORTE VERTICAL", T.Texto), "M2",
             {Ins("telha", T.Texto, T.Valor * 1.05), Mo("TELHADISTA", 0.25), Mo(Servente, 0.12)});
    }
    for (const char* E : {"6", "8"}) {
        Nova(
            "COBERTURAS", "COBERTURAS",
            Com("TELHAMENTO COM TELHA DE FIBROCIMENTO ONDULADA, E = {} MM, INCLUSO ACESSÓRIOS DE FIXAÇÃO", E),
            "M2",
            {Ins("fibrocimento", E, 1.15),
             Ins("parafuso", "AUTOATARRAXANTE PARA TELHA, 5/16\" X 110 MM", 1.1), Mo("TELHADISTA", 0.18),
             Mo(Servente, 0.09)});
    }
    for (const char* E : {"E = 3 MM", "E = 4 MM"}) {
        // E holds the whole "E = 3 MM" text since that is the membrane's variant. The 1.15 allows
        // for more membrane than finished area.
        Nova("IMPERMEABILIZAÇÃO", "IMPERMEABILIZAÇÃO",
             Com("IMPERMEABILIZAÇÃO DE SUPERFÍCIE COM MANTA ASFÁLTICA, UMA CAMADA, {}, INCLUSIVE APLICAÇÃO "
                 "DE PRIMER",
                 E),
             "M2",
             {Ins("manta", E, 1.15), Ins("primer", "", 0.40), Mo("IMPERMEABILIZADOR", 0.25),
              Mo(Servente, 0.12)});
    }
    Nova("IMPERMEABILIZAÇÃO", "IMPERMEABILIZAÇÃO",
         "IMPERMEABILIZAÇÃO DE SUPERFÍCIE COM ARGAMASSA POLIMÉRICA FLEXÍVEL, TRÊS DEMÃOS", "M2",
         {Ins("impermeabilizante", "CIMENTÍCIO BICOMPONENTE FLEXÍVEL", 3.0), Mo("IMPERMEABILIZADOR", 0.30),
          Mo(Servente, 0.10)});

    // ---- Esquadrias e vidros ----
    for (const char* Porta :
         {"SEMIOCA, LISA, 70 X 210 CM", "SEMIOCA, LISA, 80 X 210 CM", "MACIÇA, LISA, 90 X 210 CM"}) {
        // One leaf, one lock and three hinges per unit; the leaf's description is both the key and
        // part of the name, and the hours do not depend on its size.
        Nova("ESQUADRIAS", "ESQUADRIAS",
             Com("KIT DE PORTA DE MADEIRA {}, COM FECHADURA E DOBRADIÇAS - FORNECIMENTO E INSTALAÇÃO", Porta),
             "UN",
             {Ins("porta", Porta, 1.0),
              Ins("fechadura", "DE EMBUTIR PARA PORTA INTERNA, TRÁFEGO MODERADO", 1.0),
              Ins("dobradica", "3 1/2 X 3\", COM ANÉIS", 3.0), Mo("CARPINTEIRO DE ESQUADRIAS", 1.8),
              Mo(Servente, 0.9)});
    }
    for (const char* V : {"LISO COMUM INCOLOR, E = 4 MM", "TEMPERADO INCOLOR, E = 8 MM"}) {
        Nova("ESQUADRIAS", "ESQUADRIAS", Com("VIDRO {}, COLOCADO EM CAIXILHO - FORNECIMENTO E INSTALAÇÃO", V),
             "M2", {Ins("vidro", V, 1.0), Mo("VIDRACEIRO", 0.6)});
    }

    // ---- Drywall e gesso ----
    for (bool Vaos : {false, true}) {
        // The first literal is wrapped in std::string because "+" cannot join two C strings.
        // Openings add studs, 2.4 against 2.0, and plasterer time, while boards, tracks and screws
        // stay the same.
        Nova("PAREDES DE GESSO ACARTONADO", "PAREDES E PAINÉIS",
             std::string("PAREDE COM SISTEMA EM CHAPAS DE GESSO PARA DRYWALL, USO INTERNO, DUAS FACES "
                         "SIMPLES E ESTRUTURA METÁLICA COM GUIAS SIMPLES, ") +
                 (Vaos ? "COM VÃOS" : "SEM VÃOS"),
             "M2",
             {Ins("drywall", "STANDARD (ST)", 2.1), Ins("perfil", "GUIA 48 MM", 0.8),
              Ins("perfil", "MONTANTE 48 MM", Vaos ? 2.4 : 2.0),
              Ins("parafuso", "DRYWALL CABEÇA TROMBETA PONTA AGULHA 3,5 X 25 MM", 30),
              Mo("GESSEIRO", Vaos ? 0.72 : 0.60), Mo(Servente, 0.30)});
    }
    Nova("FORROS", "REVESTIMENTOS", "FORRO EM PLACAS DE GESSO, 60 X 60 CM, PARA AMBIENTES RESIDENCIAIS", "M2",
         {Ins("placaforro", "", 1.05), Ins("gesso", "COLA PARA PLACAS", 0.6),
          Ins("arame", "GALVANIZADO 12 BWG, 2,76 MM", 0.05), Mo("GESSEIRO", 0.55), Mo(Servente, 0.25)});
    Nova("REVESTIMENTO DE PAREDES E TETOS", "REVESTIMENTOS",
         "REVESTIMENTO DE GESSO LISO EM PAREDES, APLICAÇÃO MANUAL, ESPESSURA DE 5 MM", "M2",
         {Ins("gesso", "EM PÓ PARA REVESTIMENTO", 6.5), Mo("GESSEIRO", 0.42), Mo(Servente, 0.18)});

    // ---- Pavimentação ----
    for (const char* B : {"TIPO PAVER 10 X 20 CM, E = 6 CM, 35 MPA",
                          "TIPO PAVER 10 X 20 CM, E = 8 CM, 35 MPA", "TIPO SEXTAVADO, E = 8 CM"}) {
        // Blocks include 3% of loss. The sand here is the bedding layer, entered as a bare input
        // because no mortar is mixed.
        Nova("PAVIMENTAÇÃO", "INFRAESTRUTURA",
             Com("EXECUÇÃO DE PAVIMENTO INTERTRAVADO COM BLOQUETE DE CONCRETO {}, SOBRE COLCHÃO DE AREIA", B),
             "M2",
             {Ins("bloquete", B, 1.03), Ins("areia", "MÉDIA", 0.06),
              Ins("equip", "PLACA VIBRATÓRIA REVERSÍVEL, 400 KG, MOTOR DIESEL 10 CV", 0.05),
              Mo("CALCETEIRO", 0.45), Mo(Servente, 0.45)});
    }
    for (const char* M : {"100 X 15 X 13 X 30 CM", "100 X 12 X 15 X 30 CM"}) {
        Nova("PAVIMENTAÇÃO", "INFRAESTRUTURA",
             Com("ASSENTAMENTO DE MEIO-FIO DE CONCRETO PRÉ-MOLDADO, {}, REJUNTADO COM ARGAMASSA 1:3", M), "M",
             {Ins("meiofio", M, 1.0), Sub(Argamassa["1:3"], 0.0025), Mo(Pedreiro, 0.20), Mo(Servente, 0.35)});
    }

    // ---- Serviços de obra com várias etapas (sub-composições em mais de um nível) ----
    {
        // Returns the first composition, in creation order, whose name starts with the given text.
        // The prefix must therefore reach the word that tells similar entries apart. The scan is
        // linear but runs just a few times during construction, and a name changed above without
        // changing its prefix here throws at startup.
        auto Procurar = [&](std::string_view Inicio) {
            for (std::size_t I = 0; I < FComposicoes.size(); ++I)
                if (FComposicoes[I].Nome.starts_with(Inicio))
                    return I;
            throw std::logic_error("composição de referência inexistente: " + std::string(Inicio));
        };
        // Stopping at "SEM" is what separates this wall from its twin with openings.
        auto Alvenaria =
            Procurar("ALVENARIA DE VEDAÇÃO DE BLOCOS CERÂMICOS FURADOS NA HORIZONTAL DE 9 X 19 X 19 CM, "
                     "ESPESSURA 9 CM, ARGAMASSA TRAÇO 1:2:8 PREPARADA EM BETONEIRA, SEM");
        auto Chapisco = Procurar("CHAPISCO APLICADO EM ALVENARIAS E ESTRUTURAS DE CONCRETO INTERNAS");
        // Ending at "DE 20" picks the middle thickness among 10, 20 and 25 mm.
        auto Massa =
            Procurar("MASSA ÚNICA PARA RECEBIMENTO DE PINTURA, ARGAMASSA TRAÇO 1:2:8 PREPARADA EM BETONEIRA "
                     "400 L, APLICADA MANUALMENTE EM FACES INTERNAS DE PAREDES, ESPESSURA DE 20");
        auto Pintura =
            Procurar("APLICAÇÃO MANUAL DE PINTURA COM TINTA ACRÍLICA PREMIUM, COR BRANCO FOSCO EM PAREDES");
        auto Selador = Procurar("APLICAÇÃO MANUAL DE FUNDO SELADOR ACRÍLICO EM PAREDES");
        // One square metre of wall has two faces, so roughcast and plaster count twice. Mortar
        // 1:2:8 adds up to 0.0105 + 2 x 0.023 = 0.0565 M3, or 9.04 of cement, and the roughcast
        // brings 2 x 0.0042 x 430 = 3.612. Explodir merges them into one cement entry of 12.652.
        auto Parede = Nova("ALVENARIA DE VEDAÇÃO", "PAREDES E PAINÉIS",
                           "PAREDE DE ALVENARIA DE BLOCOS CERÂMICOS 9 X 19 X 19 CM COM CHAPISCO E MASSA "
                           "ÚNICA NAS DUAS FACES, PRONTA PARA PINTURA",
                           "M2", {Sub(Alvenaria, 1.0), Sub(Chapisco, 2.0), Sub(Massa, 2.0)});
        // Builds on the previous wall, so a change to that one carries over. Sealer and paint also
        // cover both faces: 2 x 0.34 = 0.68 of paint per square metre of wall.
        Nova("ALVENARIA DE VEDAÇÃO", "PAREDES E PAINÉIS",
             "PAREDE DE ALVENARIA DE BLOCOS CERÂMICOS 9 X 19 X 19 CM REVESTIDA E PINTADA COM TINTA ACRÍLICA "
             "NAS DUAS FACES",
             "M2", {Sub(Parede, 1.0), Sub(Selador, 2.0), Sub(Pintura, 2.0)});
        // The final "4" selects the formwork with four uses, which takes half the sheet of the
        // two-use entry.
        auto Laje = Procurar("FABRICAÇÃO, MONTAGEM E DESMONTAGEM DE FÔRMA PARA LAJES MACIÇAS, EM CHAPA DE "
                             "MADEIRA COMPENSADA RESINADA, E = 17 MM, 4");
        auto ArmLaje =
            Procurar("ARMAÇÃO DE LAJE DE ESTRUTURA CONVENCIONAL DE CONCRETO ARMADO COM AÇO CA-50 DE 8,0");
        auto Concretagem = Procurar("CONCRETAGEM DE VIGAS E LAJES COM CONCRETO USINADO C25");
        // At 10 cm thick, a square metre of slab holds 0.10 M3 of concrete, which becomes 0.11
        // after the 10% extra inside the concreting entry. The 7.5 kilograms of reinforcement
        // likewise become 8.25 of steel. Changing the thickness in the name requires changing the
        // 0.10.
        Nova("LAJES", "ESTRUTURAS",
             "LAJE MACIÇA DE CONCRETO ARMADO, ESPESSURA DE 10 CM, COM FÔRMA, ARMAÇÃO CA-50 E CONCRETO "
             "USINADO C25",
             "M2", {Sub(Laje, 1.0), Sub(ArmLaje, 7.5), Sub(Concretagem, 0.10)});
    }

    // Códigos numéricos crescentes na ordem de criação: sub-composições sempre com código menor.
    int32_t Codigo = 87300;
    // Runs after the last Nova call, so a composition created below this loop would keep code 0
    // and break the order that ComposicaoPorCodigo searches by.
    for (auto& C : FComposicoes) {
        C.Codigo = Codigo;
        // The increment is 3 plus a remainder from 0 to 40, so codes rise by 3 to 43 and never
        // repeat. The product is taken in uint32_t because its wraparound is well defined there.
        // Since each code depends on the one before, inserting a composition in the middle
        // renumbers those after it; adding at the end leaves existing codes alone.
        Codigo += 3 + static_cast<int32_t>((static_cast<uint32_t>(Codigo) * 2654435761u >> 16) % 41);
    }
}
