#pragma once
// Planilha de teste no layout em que a planilha mensal do SINAPI é publicada, escrita com a libxlsxwriter:
// bloco de título nas linhas 1 a 9 ("Mês de Referência" na linha 3), cabeçalho na linha 10 e dados a partir
// da 11; nas composições, a sigla de cada UF na linha 9, mesclada sobre o par Custo (R$) / %AS, e o código
// numa fórmula HYPERLINK cujo valor guardado é 0. E o .zip mensal com as quatro pastas de trabalho.

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline const std::vector<std::string> UFsPlanilha = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                                     "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                                     "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Regime 0: ISD/CSD (não desonerado); 1: ICD/CCD (desonerado); 2: ISE/CSE (sem encargos).
inline double PrecoPlanilha(double Base, std::size_t Uf, int Regime, double Acrescimo) {
    return Base + static_cast<double>(Uf) + Regime * 0.5 + Acrescimo;
}
// O %AS publicado de cada UF: parte do custo com preços de São Paulo. Nunca é a mão de obra.
inline double ParcelaASPlanilha(std::size_t Uf) {
    return 40 + static_cast<double>(Uf) * 0.5;
}

// Número no formato brasileiro, como texto: 1234.5 -> "1.234,50".
inline std::string TextoBrasileiro(double V, int Casas = 2) {
    char B[64];
    std::snprintf(B, sizeof B, "%.*f", Casas, V);
    std::string S(B), Inteira = S.substr(0, S.find('.')), Frac = S.substr(S.find('.') + 1), R;
    for (std::size_t I = 0; I < Inteira.size(); ++I) {
        if (I > 0 && (Inteira.size() - I) % 3 == 0)
            R += '.';
        R += Inteira[I];
    }
    return R + "," + Frac;
}

struct TInsumoPlanilha {
    std::string Codigo;
    bool CodigoComoTexto = false;
    std::string Nome, Unidade, Classe, Origem; // Origem: a sigla publicada (C, CR, AS)
    double Base = 0;
    bool PrecoComoTexto = false; // "1.234,56" em vez de número
    bool SemPrecoAC = false;     // célula em branco na coluna do AC
};

struct TItemPlanilha {
    bool EhComposicao = false;
    std::string Codigo, Nome, Unidade;
    double Coeficiente = 0;
    bool ComoTexto = false;
};

struct TComposicaoPlanilha {
    int64_t Codigo = 0;
    std::string Nome, Unidade, Grupo;
    double Base = 0;
    std::vector<TItemPlanilha> Itens;
    bool SemCustoAC = false; // "SEM CUSTO" no AC
    bool ZeroAL = false;     // custo 0 no AL
};

struct TPlanilhaSinapi {
    std::vector<TInsumoPlanilha> Insumos;
    std::vector<TComposicaoPlanilha> Composicoes;
    double Acrescimo = 0;                                     // somado a todo preço: outro mês
    std::string MesTitulo = "01/2025";                        // "Mês de Referência"; vazio: sem a linha
    std::string TextoDescricaoInsumo = "Descrição do Insumo"; // para testar um cabeçalho renomeado
    bool SemAbaCSE = false;
    // Nas abas de composições, uma linha cujo código (a fórmula) dá 0 e outra que repete um código; no
    // Analítico, a primeira composição aberta de novo, com um item.
    bool LinhasComCodigoInvalido = false;
    bool MemoriaConstante = false; // planilhas grandes: textos em linha, memória constante
};

// A fórmula do código como a planilha publicada a escreve: o link para a linha do Analítico.
inline std::string FormulaCodigo(int64_t Codigo) {
    const std::string C = std::to_string(Codigo);
    return "=HYPERLINK(\"#'Analítico'!B\"&MATCH(" + C + ",'Analítico'!$B:$B,0)," + C + ")";
}

inline bool EscreverPlanilhaSinapi(const std::string& Arquivo, const TPlanilhaSinapi& P) {
    lxw_workbook_options Opcoes = {};
    Opcoes.constant_memory = P.MemoriaConstante ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* Wb = workbook_new_opt(Arquivo.c_str(), &Opcoes);
    if (!Wb)
        return false;
    auto Texto = [](lxw_worksheet* Ws, lxw_row_t L, lxw_col_t C, const std::string& T) {
        worksheet_write_string(Ws, L, C, T.c_str(), nullptr);
    };
    // Linhas 1 a 9: título, mês de referência, emissão, regime, capitais e fatores.
    auto Titulo = [&](lxw_worksheet* Ws, const std::string& Relatorio, const std::string& Regime) {
        Texto(Ws, 0, 0, "SINAPI - SISTEMA NACIONAL DE PESQUISA DE CUSTOS E ÍNDICES DA CONSTRUÇÃO CIVIL");
        Texto(Ws, 1, 0, Relatorio);
        if (!P.MesTitulo.empty()) {
            Texto(Ws, 2, 0, "Mês de Referência");
            Texto(Ws, 2, 1, P.MesTitulo);
        }
        Texto(Ws, 3, 0, "Data de emissão: 12/02/2025");
        Texto(Ws, 4, 0, Regime);
        Texto(Ws, 5, 0, "Preços das capitais");
        Texto(Ws, 6, 0, "Encargos sociais: 84,27% (horista)");
    };
    const char* Regimes[] = {"SEM DESONERAÇÃO", "COM DESONERAÇÃO", "SEM ENCARGOS SOCIAIS"};
    workbook_add_worksheet(Wb, "Menu");
    workbook_add_worksheet(Wb, "Busca");
    const char* AbasInsumos[] = {"ISD", "ICD", "ISE"};
    for (int R = 0; R < 3; ++R) {
        lxw_worksheet* Ws = workbook_add_worksheet(Wb, AbasInsumos[R]);
        Titulo(Ws, "Relatório de insumos", Regimes[R]);
        worksheet_merge_range(Ws, 8, 5, 8, 5 + 26, "Preço Mediano (R$)", nullptr);
        Texto(Ws, 9, 0, "Classificação");
        Texto(Ws, 9, 1, "Código do\nInsumo");
        Texto(Ws, 9, 2, R == 0 ? P.TextoDescricaoInsumo : "Descrição do Insumo");
        Texto(Ws, 9, 3, "Unidade");
        Texto(Ws, 9, 4, "Origem de\nPreço");
        for (std::size_t U = 0; U < 27; ++U)
            Texto(Ws, 9, static_cast<lxw_col_t>(5 + U), UFsPlanilha[U]);
        lxw_row_t L = 10;
        for (const auto& I : P.Insumos) {
            Texto(Ws, L, 0, I.Classe);
            if (I.CodigoComoTexto)
                Texto(Ws, L, 1, I.Codigo);
            else
                worksheet_write_number(Ws, L, 1, std::stod(I.Codigo), nullptr);
            Texto(Ws, L, 2, I.Nome);
            Texto(Ws, L, 3, I.Unidade);
            Texto(Ws, L, 4, I.Origem);
            for (std::size_t U = 0; U < 27; ++U) {
                const double V = PrecoPlanilha(I.Base, U, R, P.Acrescimo);
                const auto C = static_cast<lxw_col_t>(5 + U);
                if (U == 0 && I.SemPrecoAC)
                    continue; // sem preço coletado: célula em branco
                if (I.PrecoComoTexto)
                    Texto(Ws, L, C, TextoBrasileiro(V));
                else
                    worksheet_write_number(Ws, L, C, V, nullptr);
            }
            ++L;
        }
    }
    const char* AbasComposicoes[] = {"CSD", "CCD", "CSE"};
    for (int R = 0; R < 3; ++R) {
        if (R == 2 && P.SemAbaCSE)
            continue;
        lxw_worksheet* Ws = workbook_add_worksheet(Wb, AbasComposicoes[R]);
        Titulo(Ws, "Relatório de composições", Regimes[R]);
        for (std::size_t U = 0; U < 27; ++U) {
            const auto C = static_cast<lxw_col_t>(4 + 2 * U);
            worksheet_merge_range(Ws, 8, C, 8, C + 1, UFsPlanilha[U].c_str(), nullptr);
        }
        Texto(Ws, 9, 0, "Grupo");
        Texto(Ws, 9, 1, "Código da\nComposição");
        Texto(Ws, 9, 2, "Descrição");
        Texto(Ws, 9, 3, "Unidade");
        for (std::size_t U = 0; U < 27; ++U) {
            const auto C = static_cast<lxw_col_t>(4 + 2 * U);
            Texto(Ws, 9, C, "Custo (R$)");
            Texto(Ws, 9, C + 1, "%AS");
        }
        lxw_row_t L = 10;
        auto Linha = [&](const TComposicaoPlanilha& Comp, const std::string& Formula) {
            Texto(Ws, L, 0, Comp.Grupo);
            // Valor guardado 0, como na planilha publicada: o código só está na fórmula.
            worksheet_write_formula_num(Ws, L, 1, Formula.c_str(), nullptr, 0);
            Texto(Ws, L, 2, Comp.Nome);
            Texto(Ws, L, 3, Comp.Unidade);
            for (std::size_t U = 0; U < 27; ++U) {
                const auto C = static_cast<lxw_col_t>(4 + 2 * U);
                if (U == 0 && Comp.SemCustoAC)
                    Texto(Ws, L, C, "SEM CUSTO");
                else if (U == 1 && Comp.ZeroAL)
                    worksheet_write_number(Ws, L, C, 0, nullptr);
                else
                    worksheet_write_number(Ws, L, C, PrecoPlanilha(Comp.Base, U, R, P.Acrescimo), nullptr);
                if (U % 2 == 0)
                    worksheet_write_number(Ws, L, C + 1, ParcelaASPlanilha(U), nullptr);
                else
                    Texto(Ws, L, C + 1, TextoBrasileiro(ParcelaASPlanilha(U)));
            }
            ++L;
        };
        for (const auto& Comp : P.Composicoes)
            Linha(Comp, FormulaCodigo(Comp.Codigo));
        if (P.LinhasComCodigoInvalido && !P.Composicoes.empty()) {
            TComposicaoPlanilha Falsa = P.Composicoes.front();
            Falsa.Nome = "LINHA COM CÓDIGO ZERO";
            Falsa.Base = 99999;
            Linha(Falsa, "=HYPERLINK(\"#'Analítico'!A1\",0)");
            Falsa.Nome = "LINHA COM CÓDIGO REPETIDO";
            Linha(Falsa, FormulaCodigo(P.Composicoes.front().Codigo));
        }
    }
    lxw_worksheet* Ws = workbook_add_worksheet(Wb, "Analítico");
    Titulo(Ws, "Relatório analítico de composições", "SEM DESONERAÇÃO");
    const char* Cab[] = {"Grupo",   "Código da\nComposição", "Tipo Item", "Código do\nItem", "Descrição",
                         "Unidade", "Coeficiente",           "Situação"};
    for (lxw_col_t C = 0; C < 8; ++C)
        Texto(Ws, 9, C, Cab[C]);
    lxw_row_t L = 10;
    for (const auto& Comp : P.Composicoes) {
        Texto(Ws, L, 0, Comp.Grupo);
        worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
        Texto(Ws, L, 4, Comp.Nome);
        Texto(Ws, L, 5, Comp.Unidade);
        Texto(Ws, L, 7, "COM PREÇO");
        ++L;
        for (const auto& I : Comp.Itens) {
            Texto(Ws, L, 0, Comp.Grupo);
            worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
            Texto(Ws, L, 2, I.EhComposicao ? "COMPOSICAO" : "INSUMO");
            worksheet_write_number(Ws, L, 3, std::stod(I.Codigo), nullptr);
            Texto(Ws, L, 4, I.Nome);
            Texto(Ws, L, 5, I.Unidade);
            if (I.ComoTexto)
                Texto(Ws, L, 6, TextoBrasileiro(I.Coeficiente, 7));
            else
                worksheet_write_number(Ws, L, 6, I.Coeficiente, nullptr);
            ++L;
        }
    }
    // A primeira composição aberta de novo no fim, com um item: as duas linhas são erro.
    if (P.LinhasComCodigoInvalido && !P.Composicoes.empty()) {
        const auto& Comp = P.Composicoes.front();
        Texto(Ws, L, 0, Comp.Grupo);
        worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
        Texto(Ws, L, 4, "COMPOSIÇÃO ABERTA DE NOVO");
        Texto(Ws, L, 5, Comp.Unidade);
        ++L;
        Texto(Ws, L, 0, Comp.Grupo);
        worksheet_write_number(Ws, L, 1, static_cast<double>(Comp.Codigo), nullptr);
        Texto(Ws, L, 2, "INSUMO");
        worksheet_write_number(Ws, L, 3, 370, nullptr);
        Texto(Ws, L, 4, "ITEM DA COMPOSIÇÃO REPETIDA");
        Texto(Ws, L, 5, "M3");
        worksheet_write_number(Ws, L, 6, 99, nullptr);
        ++L;
    }
    workbook_add_worksheet(Wb, "Analítico com Custo");
    return workbook_close(Wb) == LXW_NO_ERROR;
}

// Uma pasta de trabalho qualquer de uma aba, para as outras três do .zip mensal.
inline std::string PlanilhaAcessoria(const std::string& Arquivo, const std::string& Titulo) {
    lxw_workbook* Wb = workbook_new(Arquivo.c_str());
    lxw_worksheet* Ws = workbook_add_worksheet(Wb, "Dados");
    worksheet_write_string(Ws, 0, 0, Titulo.c_str(), nullptr);
    workbook_close(Wb);
    std::ifstream F(Arquivo, std::ios::binary);
    std::stringstream S;
    S << F.rdbuf();
    return S.str();
}

// Nome de entrada com acentos: em CP850 (como gravam os compactadores antigos do Windows) ou em UTF-8,
// nos dois casos sem a marca de UTF-8 do zip.
struct TEntradaMensal {
    std::string Nome; // bytes do nome como ficam no zip
    std::string Conteudo;
};

// "Referência" em CP850 (ê = 0x88), e os outros três nomes do pacote mensal.
inline std::string EmCp850(std::string Utf8) {
    const std::pair<const char*, const char*> Trocas[] = {
        {"ê", "\x88"}, {"í", "\xA1"}, {"ã", "\xC6"}, {"ç", "\x87"}, {"õ", "\xE4"}};
    for (const auto& [De, Para] : Trocas)
        for (std::size_t P; (P = Utf8.find(De)) != std::string::npos;)
            Utf8.replace(P, std::string(De).size(), Para);
    return Utf8;
}

// O .zip mensal, com compressão, gravado em Arquivo. Falso quando a libzip recusa.
inline bool EscreverZipMensal(const std::string& Arquivo, const std::vector<TEntradaMensal>& Entradas) {
    int Erro = 0;
    zip_t* Zip = zip_open(Arquivo.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Erro);
    if (!Zip)
        return false;
    for (const auto& E : Entradas) {
        zip_source_t* S = zip_source_buffer(Zip, E.Conteudo.data(), E.Conteudo.size(), 0);
        // A libzip só aceita um nome que não é UTF-8 como CP437 (os bytes vão como estão); um nome UTF-8
        // vai com a marca, que é tirada depois.
        zip_int64_t Indice = -1;
        if (S)
            Indice = zip_file_add(Zip, E.Nome.c_str(), S, ZIP_FL_ENC_CP437);
        if (S && Indice < 0)
            Indice = zip_file_add(Zip, E.Nome.c_str(), S, ZIP_FL_ENC_UTF_8);
        if (Indice < 0) {
            zip_source_free(S);
            zip_discard(Zip);
            return false;
        }
    }
    if (zip_close(Zip) != 0)
        return false;
    // Tira a marca de UTF-8 (bit 11 das opções gerais) de cada cabeçalho, local e central, percorrendo o
    // diretório central a partir do seu registro final.
    std::string Z;
    {
        std::ifstream F(Arquivo, std::ios::binary);
        std::stringstream B;
        B << F.rdbuf();
        Z = B.str();
    }
    auto U16 = [&](std::size_t P) {
        return static_cast<uint32_t>(static_cast<unsigned char>(Z[P])) |
               static_cast<uint32_t>(static_cast<unsigned char>(Z[P + 1])) << 8;
    };
    auto U32 = [&](std::size_t P) { return U16(P) | U16(P + 2) << 16; };
    const std::size_t Fim = Z.rfind(std::string("PK\x05\x06", 4));
    if (Fim == std::string::npos)
        return false;
    std::size_t P = U32(Fim + 16);
    for (uint32_t K = 0, N = U16(Fim + 10); K < N && P + 46 <= Z.size(); ++K) {
        Z[P + 9] = static_cast<char>(Z[P + 9] & ~0x08);
        const std::size_t Local = U32(P + 42);
        Z[Local + 7] = static_cast<char>(Z[Local + 7] & ~0x08);
        P += 46 + U16(P + 28) + U16(P + 30) + U16(P + 32);
    }
    std::ofstream(Arquivo, std::ios::binary | std::ios::trunc) << Z;
    return true;
}

// A planilha dos testes e do exemplo do README, no layout publicado: quatro insumos (um com código e preço
// como texto, um sem preço no AC), quatro composições e um ciclo no analítico.
inline TPlanilhaSinapi PlanilhaPadrao(double Acrescimo = 0, const std::string& MesTitulo = "01/2025") {
    TPlanilhaSinapi P;
    P.Acrescimo = Acrescimo;
    P.MesTitulo = MesTitulo;
    P.LinhasComCodigoInvalido = true;
    // Código, como texto, descrição, unidade, classificação, origem, base, preço como texto, sem preço no AC.
    P.Insumos = {
        {"370", false, "AREIA MEDIA - POSTO JAZIDA/FORNECEDOR (RETIRADO NA JAZIDA, SEM TRANSPORTE)", "M3",
         "MATERIAL", "C", 100.25, false, false},
        {"1379", false, "CIMENTO PORTLAND COMPOSTO CP II-32", "KG", "MATERIAL", "AS", 0.75, false, true},
        {"4750", true, "PEDREIRO (HORISTA)", "H", "MÃO DE OBRA", "CR", 1220.5, true, false},
        {"7568", false, "BLOCO CERÂMICO VAZADO PARA ALVENARIA DE VEDAÇÃO, 9 X 19 X 19 CM", "MIL", "MATERIAL",
         "C", 800, false, false},
    };
    P.Composicoes = {
        {87292,
         "ARGAMASSA TRAÇO 1:2:8 PARA EMBOÇO, PREPARO MECÂNICO COM BETONEIRA 400 L",
         "M3",
         "ARGAMASSAS",
         500,
         {{false, "370", "AREIA MEDIA", "M3", 1.1, false},
          {false, "1379", "CIMENTO PORTLAND", "KG", 250, true},
          {false, "4750", "PEDREIRO", "H", 10.5, false}}},
        {87878,
         "CHAPISCO APLICADO EM ALVENARIAS E ESTRUTURAS DE CONCRETO",
         "M2",
         "REVESTIMENTOS",
         10,
         {{true, "87292", "ARGAMASSA TRAÇO 1:2:8", "M3", 0.0042, false},
          {false, "4750", "PEDREIRO", "H", 0.1, false}},
         true,
         true},
        {90000,
         "COMPOSICAO EM CICLO A",
         "UN",
         "TESTE",
         20,
         {{true, "90001", "COMPOSICAO EM CICLO B", "UN", 2, false},
          {false, "370", "AREIA MEDIA", "M3", 1, false}}},
        {90001,
         "COMPOSICAO EM CICLO B",
         "UN",
         "TESTE",
         30,
         {{true, "90000", "COMPOSICAO EM CICLO A", "UN", 3, false}}},
    };
    return P;
}
