/*
 * Reads an XLSX package through libzip and expat and delivers a sheet row by row, under limits on
 * bytes, nesting and counts. Opening replaces all state, checks entry names, then follows the
 * relationships to the workbook, its tabs and the shared strings. Reading a sheet can take two
 * passes over its part: a text search for merges near the top, then an XML pass that builds each
 * row, fills merged cells and calls the receiver. Decompressed bytes from every pass add to one
 * package total. Failures return false with a message; a receiver that stops early still yields
 * true.
 */
#include "LeitorXlsx.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>

namespace {

constexpr uint32_t MaxColunas = 16384;  // XFD, a última coluna do formato
constexpr uint32_t MaxLinhas = 1048576; // a última linha do formato
// Byte limits are checked after each block is read, so a part can pass its limit by up to one
// block before the read stops.
constexpr std::size_t TamanhoBloco = 64 * 1024;
// Até aqui uma parte infla sem olhar a razão: partes pequenas (relações, estilos) comprimem muito.
constexpr uint64_t BytesSemRazao = 1 << 20;
// Leituras do pacote somadas antes de a razão sobre o tamanho do arquivo valer.
constexpr uint64_t BytesPacoteSemRazao = uint64_t(4) << 20;
// Textos entregues numa aba antes de a razão por byte de XML valer.
constexpr uint64_t BytesTextosAbaSemRazao = uint64_t(64) << 20;
// O que um texto compartilhado custa além dos bytes: o fim dele na lista e a folga do crescimento.
constexpr uint64_t CustoPorTexto = 16;
// O que uma célula custa na linha além do texto.
constexpr uint64_t CustoPorCelula = sizeof(TCelulaXlsx);

// Whole mebibytes print short and the rest prints exactly, so a limit is not rounded in a message:
// 3145728 gives "3 MiB" and 1000000 gives "1000000 bytes".
std::string Mib(uint64_t Bytes) {
    return Bytes % (1 << 20) == 0 ? std::to_string(Bytes >> 20) + " MiB" : std::to_string(Bytes) + " bytes";
}

// Nome de parte comparável: OOXML não distingue maiúsculas nos nomes das partes.
std::string Dobrado(std::string_view Nome) {
    // Only ASCII letters are folded. Bytes of accented letters stay as they are, so two names that
    // differ only in the case of an accent count as different.
    std::string R(Nome);
    for (char& C : R)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return R;
}

// Nome sem o prefixo do espaço de nomes: "x:row" e "row" são o mesmo elemento.
std::string_view NomeLocal(const char* Nome) {
    std::string_view N(Nome);
    auto P = N.rfind(':');
    return P == std::string_view::npos ? N : N.substr(P + 1);
}

// The array from expat alternates name and value and ends in a null pointer, hence the step of
// two. Prefixes are dropped before comparing, so "id" finds "r:id"; the first match wins and an
// absent attribute gives null. The returned pointer belongs to expat and is good only during the
// callback.
const char* Atributo(const char** Atributos, std::string_view Nome) {
    for (int I = 0; Atributos[I]; I += 2)
        if (NomeLocal(Atributos[I]) == Nome)
            return Atributos[I + 1];
    return nullptr;
}

// Analisador XML em fluxo com os manipuladores como funções; recusa DTD (nenhuma parte OOXML tem).
// A expat guarda a pilha dos elementos abertos e a marca corrente inteira: as duas têm limite.
class TXml {
public:
    // Any handler may stay empty and is then skipped. Expat may split one run of text over several
    // AoTexto calls, so receivers have to append rather than assign.
    std::function<void(std::string_view, const char**)> AoAbrir;
    std::function<void(std::string_view)> AoFechar;
    std::function<void(const char*, int)> AoTexto;

    // The encoding passed here overrides the one declared in the part, so the text reaching the
    // handlers is UTF-8. FLimites is a reference: the limits have to outlive the analyser.
    explicit TXml(const TLimitesXlsx& Limites) : FP(XML_ParserCreate("UTF-8")), FLimites(Limites) {
        XML_SetUserData(FP, this);
        XML_SetElementHandler(
            FP,
            [](void* U, const char* N, const char** A) {
                auto* X = static_cast<TXml*>(U);
                X->Avancou();
                // The count rises before the check and falls in the closing handler, so it is the
                // number of elements open now. With a limit of 100, the hundredth nested element
                // passes and the next one stops the parse.
                if (++X->FProfundidade > X->FLimites.Profundidade)
                    return X->Falhar("mais de " + std::to_string(X->FLimites.Profundidade) +
                                     " elementos abertos uns dentro dos outros");
                // Expat may still deliver a few events after XML_StopParser, such as the end of an
                // empty element. Testing Parado here keeps the receivers from running on state
                // that has already failed.
                if (X->AoAbrir && !X->Parado())
                    X->AoAbrir(NomeLocal(N), A);
            },
            [](void* U, const char* N) {
                auto* X = static_cast<TXml*>(U);
                X->Avancou();
                --X->FProfundidade;
                if (X->AoFechar && !X->Parado())
                    X->AoFechar(NomeLocal(N));
            });
        XML_SetCharacterDataHandler(FP, [](void* U, const char* S, int L) {
            auto* X = static_cast<TXml*>(U);
            X->Avancou();
            if (X->AoTexto && !X->Parado())
                X->AoTexto(S, L);
        });
        XML_SetStartDoctypeDeclHandler(FP, [](void* U, const char*, const char*, const char*, int) {
            // Stopping where the DOCTYPE starts means that entities declared inside it are not
            // there to be expanded later.
            static_cast<TXml*>(U)->Falhar("declaração de tipo de documento (DTD) não é aceita");
        });
    }
    ~TXml() { XML_ParserFree(FP); }
    // Expat holds this object's address as user data, and the destructor frees FP. A copy would
    // leave callbacks pointing at the other object and free the parser twice.
    TXml(const TXml&) = delete;
    TXml& operator=(const TXml&) = delete;

    // Para a análise com erro.
    void Falhar(std::string Mensagem) {
        // The first message is kept, since it names the cause; a later failure in the same parse
        // does not replace it.
        if (FErro.empty())
            FErro = std::move(Mensagem);
        Parar();
    }
    // Para a análise sem erro (quem lê as linhas pediu).
    void Parar() {
        // XML_StopParser is called once at most, and XML_FALSE makes the stop final: the parse
        // cannot be resumed. It must run inside a callback or between two XML_Parse calls.
        if (!FParado) {
            FParado = true;
            XML_StopParser(FP, XML_FALSE);
        }
    }
    bool Parado() const { return FParado; }
    const std::string& Erro() const { return FErro; }

    // Falso quando o XML é inválido ou alguém chamou Falhar; parar sem erro devolve verdadeiro.
    bool Analisar(const char* Dados, std::size_t Tamanho, bool Final) {
        // A stopped parser takes no more data. Repeated calls give the same answer as the stop
        // did: true after Parar, false after Falhar.
        if (FParado)
            return FErro.empty();
        // FEntregues marks the end of the data handed over and FUltimoEvento the start of the last
        // event. With 200000 bytes delivered and the last event at 150000, 50000 bytes count as
        // pending against BytesMarca.
        FEntregues += Tamanho;
        const auto Status = XML_Parse(FP, Dados, static_cast<int>(Tamanho), Final);
        // O que a expat recebeu e ainda não virou evento está guardado nela: uma marca sem fim.
        if (Status != XML_STATUS_ERROR && !FParado && FEntregues - FUltimoEvento > FLimites.BytesMarca) {
            Falhar("marca XML com mais de " + Mib(FLimites.BytesMarca) + " (perto do byte " +
                   std::to_string(FUltimoEvento) + ")");
            return false;
        }
        if (Status == XML_STATUS_ERROR) {
            // Expat also reports an error status when a callback stopped it. FParado has to be
            // tested first, or a requested stop would be reported as invalid XML.
            if (FParado)
                return FErro.empty();
            FErro = std::string("XML inválido (linha ") + std::to_string(XML_GetCurrentLineNumber(FP)) +
                    "): " + XML_ErrorString(XML_GetErrorCode(FP));
            FParado = true;
            return false;
        }
        return true;
    }

private:
    void Avancou() {
        // Expat returns -1 when it has no position. Raising that to zero before the cast avoids a
        // huge unsigned value, which would upset the subtraction in Analisar.
        FUltimoEvento = static_cast<uint64_t>(std::max<XML_Index>(0, XML_GetCurrentByteIndex(FP)));
    }

    XML_Parser FP;
    const TLimitesXlsx& FLimites;
    uint32_t FProfundidade = 0;
    uint64_t FEntregues = 0, FUltimoEvento = 0;
    bool FParado = false;
    std::string FErro;
};

// Caminho de parte resolvido contra a pasta da parte de origem; ".." nunca sobe além da raiz do pacote.
std::string ResolverParte(std::string_view Pasta, std::string_view Alvo) {
    // A leading slash means the path counts from the package root and Pasta is ignored. From "xl",
    // both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" become
    // "xl/worksheets/sheet1.xml", and "../docProps/app.xml" becomes "docProps/app.xml". Empty and
    // "." segments are dropped, so the result has no leading or doubled slash, as zip entry names
    // need.
    std::string Completo = !Alvo.empty() && Alvo[0] == '/' ? std::string(Alvo.substr(1))
                                                           : std::string(Pasta) + "/" + std::string(Alvo);
    std::vector<std::string> Partes;
    std::size_t I = 0;
    while (I <= Completo.size()) {
        std::size_t F = Completo.find('/', I);
        if (F == std::string::npos)
            F = Completo.size();
        std::string P = Completo.substr(I, F - I);
        if (P == "..") {
            if (!Partes.empty())
                Partes.pop_back();
        } else if (!P.empty() && P != ".") {
            Partes.push_back(P);
        }
        I = F + 1;
    }
    std::string R;
    for (const auto& P : Partes)
        R += (R.empty() ? "" : "/") + P;
    return R;
}

// "xl/workbook.xml" gives "xl". A part at the root gives an empty string, which callers treat as
// having no folder.
std::string PastaDe(std::string_view Parte) {
    auto P = Parte.rfind('/');
    return P == std::string_view::npos ? std::string() : std::string(Parte.substr(0, P));
}

bool TerminaCom(std::string_view T, std::string_view Fim) {
    return T.size() >= Fim.size() && T.substr(T.size() - Fim.size()) == Fim;
}

bool LerNumero(std::string_view T, uint64_t Maximo, uint64_t& Valor) {
    // Nineteen digits are the most that surely fit in 64 bits, so the sum below cannot wrap.
    // Signs, spaces and empty text are refused.
    if (T.empty() || T.size() > 19)
        return false;
    Valor = 0;
    for (char C : T) {
        if (C < '0' || C > '9')
            return false;
        Valor = Valor * 10 + static_cast<uint64_t>(C - '0');
    }
    // Valor is already written when the maximum refuses it, so callers may use it only after a
    // true result.
    return Valor <= Maximo;
}

} // namespace

int32_t ColunaDaReferencia(std::string_view Ref, uint32_t* Linha) {
    std::size_t I = 0;
    uint32_t Coluna = 0;
    // Letters act as base 26 digits from 1 to 26. "AB12" gives 1, then 1 * 26 + 2 = 28, so index
    // 27 and row 12. A fourth letter is left for LerNumero, which refuses it, as it does "$";
    // lowercase letters fail too.
    while (I < Ref.size() && Ref[I] >= 'A' && Ref[I] <= 'Z' && I < 3) {
        Coluna = Coluna * 26 + static_cast<uint32_t>(Ref[I] - 'A' + 1);
        ++I;
    }
    // "XFD" gives 24 * 676 + 6 * 26 + 4 = 16384, the last column accepted; "XFE" is already out.
    if (I == 0 || Coluna > MaxColunas)
        return -1;
    uint64_t L = 0;
    // A reference without a row, such as "B", is accepted and reports row 0. Registrar relies on
    // that zero to discard it, while "B0" fails here.
    if (I < Ref.size()) {
        if (!LerNumero(Ref.substr(I), MaxLinhas, L) || L == 0)
            return -1;
    }
    if (Linha)
        *Linha = static_cast<uint32_t>(L);
    return static_cast<int32_t>(Coluna - 1);
}

// Inverse of ColunaDaReferencia for the letters, with a column counted from zero. There is no zero
// digit, hence the minus one at each step: 27 becomes 28, which gives "B" and leaves 1, which
// gives "A", so "AB".
std::string NomeColuna(uint32_t Coluna) {
    std::string R;
    ++Coluna;
    while (Coluna > 0) {
        R.insert(R.begin(), static_cast<char>('A' + (Coluna - 1) % 26));
        Coluna = (Coluna - 1) / 26;
    }
    return R;
}

struct TLeitorXlsx::TDados {
    explicit TDados(const TLimitesXlsx& L) : Limites(L) {}

    // This refers to the reader's own FLimites, so the reader's limits have to stay alive as long
    // as this object.
    const TLimitesXlsx& Limites;
    zip_t* Zip = nullptr;
    std::string Memoria; // o conteúdo, quando aberto da memória: a libzip lê dele
    std::vector<std::pair<std::string, std::string>> Abas; // nome, parte
    // Os textos compartilhados um atrás do outro e onde cada um termina: custa 4 bytes por texto, não um
    // std::string inteiro.
    std::string Textos;
    std::vector<uint32_t> FimTextos;
    std::vector<TMesclaXlsx> Mesclas;
    bool Planilha = false;
    uint64_t TamanhoPacote = 0;       // o arquivo comprimido
    mutable uint64_t LidosPacote = 0; // bytes descomprimidos de todas as leituras

    // The body runs before the members are destroyed, so the zip is released while Memoria still
    // exists. The package is read only, so it is discarded without writing.
    ~TDados() {
        if (Zip)
            zip_discard(Zip);
    }

    std::string_view Texto(std::size_t I) const {
        const uint32_t Inicio = I == 0 ? 0 : FimTextos[I - 1];
        return std::string_view(Textos).substr(Inicio, FimTextos[I] - Inicio);
    }

    // Duas entradas com o mesmo nome, ou só diferindo em maiúsculas: programas diferentes leriam partes
    // diferentes do mesmo arquivo.
    bool ConferirNomes(std::string& Erro) const {
        std::map<std::string, std::string> Vistos;
        const zip_int64_t N = zip_get_num_entries(Zip, 0);
        for (zip_int64_t I = 0; I < N; ++I) {
            const char* Nome = zip_get_name(Zip, static_cast<zip_uint64_t>(I), 0);
            if (!Nome)
                continue;
            // The folded name is the key and the original the value, so the message can tell an
            // exact repeat from a change of case. LerParte looks names up without case and depends
            // on there being one candidate.
            auto [It, Novo] = Vistos.emplace(Dobrado(Nome), Nome);
            if (!Novo) {
                Erro =
                    It->second == Nome
                        ? "o pacote tem duas entradas com o nome " + std::string(Nome)
                        : "o pacote tem duas entradas com nomes que só diferem em maiúsculas: " + It->second +
                              " e " + Nome;
                return false;
            }
        }
        return true;
    }

    // Entrega o conteúdo descomprimido da parte em blocos; falso com a mensagem quando falha. Os bytes
    // são contados enquanto saem, contra o limite da parte, o do pacote e a razão de compressão: o tamanho
    // declarado no zip só serve para recusar antes de começar.
    bool LerParte(std::string_view Nome, const std::function<bool(const char*, std::size_t)>& AoLer,
                  std::string& Erro, bool* Existe = nullptr, uint64_t Limite = 0) const {
        const std::string N(Nome);
        // Zero stands for the general limit per part; callers reading small structural parts pass
        // a tighter one.
        if (Limite == 0)
            Limite = Limites.BytesParte;
        zip_int64_t Indice = zip_name_locate(Zip, N.c_str(), ZIP_FL_NOCASE);
        // This is set before anything can fail, which lets callers tell an absent part, often
        // acceptable, from one that is present but unreadable.
        if (Existe)
            *Existe = Indice >= 0;
        if (Indice < 0) {
            Erro = "parte ausente no pacote: " + N;
            return false;
        }
        zip_stat_t Info;
        zip_stat_init(&Info);
        zip_stat_index(Zip, static_cast<zip_uint64_t>(Indice), 0, &Info);
        const uint64_t Comprimido = (Info.valid & ZIP_STAT_COMP_SIZE) ? Info.comp_size : 0;
        // The larger of the floor and the ratio applies. With a ratio of 100, 5000 compressed
        // bytes would allow 500000, so the 1 MiB floor holds; 20000 bytes allow 2000000. If the
        // zip gives no compressed size, the floor is all there is.
        const uint64_t PelaRazao = std::max<uint64_t>(BytesSemRazao, Comprimido * Limites.RazaoCompressao);
        auto Excedeu = [&](uint64_t Bytes) {
            if (Bytes > Limite)
                Erro = "a parte " + N + " passa de " + Mib(Limite) + " descomprimida";
            else if (Bytes > PelaRazao)
                Erro = "a parte " + N + " infla mais de " + std::to_string(Limites.RazaoCompressao) +
                       " vezes o tamanho comprimido (" + std::to_string(Comprimido) + " bytes)";
            else
                return false;
            return true;
        };
        if ((Info.valid & ZIP_STAT_SIZE) && Excedeu(Info.size))
            return false;
        zip_file_t* Arq = zip_fopen_index(Zip, static_cast<zip_uint64_t>(Indice), 0);
        if (!Arq) {
            Erro = "não foi possível abrir a parte " + N + ": " + zip_strerror(Zip);
            return false;
        }
        std::vector<char> Bloco(TamanhoBloco);
        bool Ok = true;
        uint64_t Lidos = 0;
        for (;;) {
            zip_int64_t Bytes = zip_fread(Arq, Bloco.data(), Bloco.size());
            if (Bytes < 0) {
                Erro = "erro ao descomprimir a parte " + N + ": " + zip_file_strerror(Arq);
                Ok = false;
                break;
            }
            Lidos += static_cast<uint64_t>(Bytes);
            // This total is not reset between reads, so reading a part again counts again. A sheet
            // read with merges goes through here twice.
            LidosPacote += static_cast<uint64_t>(Bytes);
            if (Excedeu(Lidos)) {
                Ok = false;
                break;
            }
            if (LidosPacote > Limites.BytesPacote) {
                Erro =
                    "o pacote passa de " + Mib(Limites.BytesPacote) + " descomprimidos (na parte " + N + ")";
                Ok = false;
                break;
            }
            // A razão vale também para o pacote todo: muitas partes pequenas, cada uma dentro da folga de
            // 1 MiB, não somam mais que o arquivo permite.
            if (LidosPacote > BytesPacoteSemRazao + TamanhoPacote * Limites.RazaoCompressao) {
                Erro = "o pacote infla mais de " + std::to_string(Limites.RazaoCompressao) +
                       " vezes o seu tamanho (" + std::to_string(TamanhoPacote) +
                       " bytes) somando as leituras (na parte " + N + ")";
                Ok = false;
                break;
            }
            // The final call with zero bytes is on purpose: it tells the XML analyser that the
            // part has ended. A receiver that returns false ends the loop with Ok still true, so
            // it has to record its own failure.
            if (!AoLer(Bloco.data(), static_cast<std::size_t>(Bytes)) || Bytes == 0)
                break;
        }
        zip_fclose(Arq);
        return Ok;
    }

    // Analisa uma parte XML inteira com o analisador dado; Lidos recebe os bytes de XML entregues.
    bool AnalisarParte(std::string_view Nome, TXml& Xml, std::string& Erro, bool* Existe = nullptr,
                       uint64_t Limite = 0, uint64_t* Lidos = nullptr) const {
        std::string ErroZip;
        bool Ok = LerParte(
            Nome,
            [&](const char* D, std::size_t T) {
                if (Lidos)
                    *Lidos += T;
                // The empty last block becomes the Final flag, which makes expat report elements
                // left open. Once the analyser has stopped, returning false saves decompressing
                // the rest.
                return Xml.Analisar(D, T, T == 0) && !Xml.Parado();
            },
            ErroZip, Existe, Limite);
        if (!Ok) {
            Erro = ErroZip;
            return false;
        }
        // LerParte returns true when the XML itself failed, so the analyser's message has to be
        // checked apart. A stop without a message counts as success.
        if (!Xml.Erro().empty()) {
            Erro = std::string(Nome) + ": " + Xml.Erro();
            return false;
        }
        return true;
    }

    // Relações de uma parte: Id -> (Tipo, parte resolvida). Parte ausente: nenhuma relação.
    bool LerRelacoes(std::string_view Parte,
                     std::map<std::string, std::pair<std::string, std::string>>& Relacoes,
                     std::string& Erro) const {
        const std::string Pasta = PastaDe(Parte);
        // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels". An empty
        // Parte stands for the package itself and gives "_rels/.rels".
        const std::string Base =
            Pasta.empty() ? std::string(Parte) : std::string(Parte.substr(Pasta.size() + 1));
        const std::string Arquivo = (Pasta.empty() ? "" : Pasta + "/") + "_rels/" + Base + ".rels";
        TXml Xml(Limites);
        Xml.AoAbrir = [&](std::string_view N, const char** A) {
            if (N != "Relationship")
                return;
            const char* Id = Atributo(A, "Id");
            const char* Tipo = Atributo(A, "Type");
            const char* Alvo = Atributo(A, "Target");
            const char* Modo = Atributo(A, "TargetMode");
            // External targets are addresses outside the package, not parts, so they are left out
            // and cannot be resolved as entry names. A repeated Id keeps the last target.
            if (Id && Alvo && !(Modo && std::string_view(Modo) == "External"))
                Relacoes[Id] = {Tipo ? Tipo : "", ResolverParte(Pasta, Alvo)};
        };
        bool Existe = false;
        // Erro is filled even when the part is merely absent and the result is true, so callers
        // have to go by the returned value and not by the message.
        if (!AnalisarParte(Arquivo, Xml, Erro, &Existe, Limites.BytesEstrutura))
            return !Existe; // sem relações não é erro; relações ilegíveis são
        return true;
    }

    // The order matters: names are checked before any lookup, and the workbook relationships are
    // needed to match tabs to parts. A true result with Planilha false means a readable zip that
    // is not a workbook, whose entries can still be listed and copied.
    bool Carregar(std::string& Erro) {
        if (!ConferirNomes(Erro))
            return false;
        // A pasta de trabalho é a parte principal apontada pelas relações do pacote.
        std::map<std::string, std::pair<std::string, std::string>> Raiz;
        if (!LerRelacoes("", Raiz, Erro))
            return false;
        std::string Pasta = "xl/workbook.xml";
        for (const auto& [Id, R] : Raiz)
            if (TerminaCom(R.first, "/officeDocument"))
                Pasta = R.second;
        if (zip_name_locate(Zip, Pasta.c_str(), ZIP_FL_NOCASE) < 0)
            return true; // não é planilha: pode ser um zip que contém uma
        Planilha = true;

        std::map<std::string, std::pair<std::string, std::string>> Relacoes;
        if (!LerRelacoes(Pasta, Relacoes, Erro))
            return false;
        TXml Xml(Limites);
        Xml.AoAbrir = [&](std::string_view N, const char** A) {
            if (N != "sheet")
                return;
            const char* Nome = Atributo(A, "name");
            const char* Id = Atributo(A, "id");
            if (!Nome)
                return;
            // The tab is kept even when its Id is missing or unknown, with an empty part. It still
            // appears in Abas, and only LerAba on that tab fails.
            auto It = Id ? Relacoes.find(Id) : Relacoes.end();
            Abas.emplace_back(Nome, It == Relacoes.end() ? std::string() : It->second.second);
        };
        if (!AnalisarParte(Pasta, Xml, Erro, nullptr, Limites.BytesEstrutura))
            return false;
        // Duas abas numa parte só: cada leitura de aba relê a mesma parte, e a planilha multiplica o
        // trabalho sem crescer.
        std::map<std::string, std::string> Partes;
        for (const auto& [Nome, Parte] : Abas) {
            if (Parte.empty())
                continue;
            // Names are folded because lookups ignore case: "Sheet1.xml" and "sheet1.xml" would
            // reach the same entry.
            auto [It, Nova] = Partes.emplace(Dobrado(Parte), Nome);
            if (!Nova) {
                Erro =
                    "as abas \"" + It->second + "\" e \"" + Nome + "\" apontam para a mesma parte " + Parte;
                return false;
            }
        }

        std::string Compartilhados;
        for (const auto& [Id, R] : Relacoes)
            if (TerminaCom(R.first, "/sharedStrings"))
                Compartilhados = R.second;
        if (Compartilhados.empty())
            return true;
        return LerTextos(Compartilhados, Erro);
    }

    bool LerTextos(const std::string& Parte, std::string& Erro) {
        TXml Xml(Limites);
        std::string Atual;
        int Fonetico = 0; // <rPh>: leitura fonética, não faz parte do texto
        bool NoT = false, NoSi = false;
        Xml.AoAbrir = [&](std::string_view N, const char**) {
            if (N == "si") {
                NoSi = true;
                Atual.clear();
            } else if (N == "rPh") {
                ++Fonetico;
            } else if (N == "t") {
                NoT = true;
            }
        };
        Xml.AoFechar = [&](std::string_view N) {
            if (N == "si") {
                NoSi = false;
                // Cada texto custa seus bytes e o seu lugar na lista: cem milhões de textos vazios cabem
                // em 724 KB comprimidos.
                const uint64_t Custo = Textos.size() + Atual.size() + (FimTextos.size() + 1) * CustoPorTexto;
                // Both checks come before the append, so the lists do not grow past a limit. Custo
                // already includes the text about to be added.
                if (FimTextos.size() >= Limites.TextosCompartilhados)
                    return Xml.Falhar("mais de " + std::to_string(Limites.TextosCompartilhados) +
                                      " textos compartilhados");
                if (Custo > Limites.BytesTextosCompartilhados)
                    return Xml.Falhar("textos compartilhados passam de " +
                                      Mib(Limites.BytesTextosCompartilhados));
                // An empty <si> also adds an end. Skipping it would shift each later index and
                // give cells the wrong text.
                Textos += Atual;
                FimTextos.push_back(static_cast<uint32_t>(Textos.size()));
            } else if (N == "rPh") {
                --Fonetico;
            } else if (N == "t") {
                NoT = false;
            }
        };
        Xml.AoTexto = [&](const char* S, int L) {
            // A rich text has several <t> inside one <si>, and they are joined: runs "ab" and "cd"
            // give "abcd". A <t> inside <rPh> is skipped through the counter.
            if (NoSi && NoT && Fonetico == 0) {
                if (Atual.size() + static_cast<std::size_t>(L) > Limites.BytesTexto)
                    return Xml.Falhar("texto compartilhado " + std::to_string(FimTextos.size()) +
                                      " com mais de " + std::to_string(Limites.BytesTexto) + " bytes");
                Atual.append(S, static_cast<std::size_t>(L));
            }
        };
        bool Existe = false;
        if (!AnalisarParte(Parte, Xml, Erro, &Existe))
            return !Existe;
        return true;
    }

    // Acha as mesclas sem analisar o XML: elas vêm depois de todas as linhas, e o cabeçalho precisa delas
    // antes.
    bool LerMesclas(const std::string& Parte, uint32_t Limite, std::string& Erro) {
        Mesclas.clear();
        std::string Buffer, ErroMescla;
        auto Processar = [&](bool Final) {
            std::size_t Pos = 0, Feito = 0;
            for (;;) {
                std::size_t P = Buffer.find("mergeCell", Pos);
                if (P == std::string::npos)
                    break;
                if (P + 9 >= Buffer.size()) {
                    Feito = P;
                    break;
                }
                const char Depois = Buffer[P + 9];
                // The character before and the one after tell an opening mark from its lookalikes.
                // "<mergeCell " and "<x:mergeCell " pass, while "<mergeCells" and "</mergeCell>"
                // do not.
                const bool Marca = P > 0 && (Buffer[P - 1] == '<' || Buffer[P - 1] == ':') &&
                                   (Depois == ' ' || Depois == '\t' || Depois == '\n' || Depois == '\r');
                if (!Marca) {
                    Pos = Feito = P + 9;
                    continue;
                }
                std::size_t Fim = Buffer.find('>', P);
                if (Fim == std::string::npos) {
                    Feito = P;
                    break;
                }
                std::string_view Tag(Buffer.data() + P, Fim - P);
                std::size_t R = Tag.find("ref=");
                if (R != std::string_view::npos && R + 5 < Tag.size()) {
                    // The character after "ref=" is taken as the quote, so single and double
                    // quotes both work. In mergeCell ref="A1:B2", R is 10 and F is 20, which
                    // leaves the five characters "A1:B2".
                    const char Aspas = Tag[R + 4];
                    std::size_t F = Tag.find(Aspas, R + 5);
                    if (F != std::string_view::npos && !Registrar(Tag.substr(R + 5, F - R - 5), Limite)) {
                        ErroMescla = Parte + ": mais de " + std::to_string(Limites.Mesclas) +
                                     " mesclas nas primeiras " + std::to_string(Limite) + " linhas";
                        return false;
                    }
                }
                Pos = Feito = Fim + 1;
            }
            if (Final)
                Buffer.clear();
            else
                Buffer.erase(0, std::max(Feito, Buffer.size() > 16 ? Buffer.size() - 16 : 0));
            return true;
        };
        const bool Ok = LerParte(
            Parte,
            [&](const char* D, std::size_t T) {
                Buffer.append(D, T);
                // Uma marca aberta sem fim não cresce sem limite.
                return Processar(T == 0) && Buffer.size() < Limites.BytesTexto;
            },
            Erro);
        // Refusing a merge only stops the reading, which LerParte reports as success. ErroMescla
        // carries the failure across.
        if (Ok && !ErroMescla.empty())
            Erro = ErroMescla;
        return Ok && ErroMescla.empty();
    }

    // Falso quando há mesclas demais no começo da aba.
    bool Registrar(std::string_view Ref, uint32_t Limite) {
        auto Dois = Ref.find(':');
        uint32_t L1 = 0, L2 = 0;
        int32_t C1 = ColunaDaReferencia(Ref.substr(0, Dois), &L1);
        int32_t C2 = Dois == std::string_view::npos ? C1 : ColunaDaReferencia(Ref.substr(Dois + 1), &L2);
        if (Dois == std::string_view::npos)
            L2 = L1;
        // Malformed references and merges that start below the first Limite rows are passed over
        // without error. This comes before the count, so merges far down the sheet do not use up
        // the limit.
        if (C1 < 0 || C2 < 0 || L1 == 0 || L2 == 0 || std::min(L1, L2) > Limite)
            return true;
        if (Mesclas.size() >= Limites.Mesclas)
            return false;
        TMesclaXlsx M;
        M.Linha1 = std::min(L1, L2);
        // With Limite 64, A1:B200 is kept as rows 1 to 65.
        M.Linha2 = std::min(std::max(L1, L2), M.Linha1 + Limite); // só o que um cabeçalho pode cobrir
        // The corners may come in any order: "C3:A1" is stored as rows 1 to 3 and columns 0 to 2.
        M.Coluna1 = static_cast<uint32_t>(std::min(C1, C2));
        M.Coluna2 = static_cast<uint32_t>(std::max(C1, C2));
        Mesclas.push_back(M);
        return true;
    }
};

TLeitorXlsx::TLeitorXlsx(const TLimitesXlsx& Limites)
    : FLimites(Limites), F(std::make_unique<TDados>(FLimites)) {}
// The destructor is defined here because unique_ptr needs the complete TDados to delete it.
TLeitorXlsx::~TLeitorXlsx() = default;

bool TLeitorXlsx::Abrir(const std::string& Arquivo, std::string& Erro) {
    // A new TDados drops the previous package, its tabs, texts and byte totals. If opening fails,
    // the reader is left empty rather than showing the old file.
    F = std::make_unique<TDados>(FLimites);
    int Codigo = 0;
    F->Zip = zip_open(Arquivo.c_str(), ZIP_RDONLY, &Codigo);
    if (!F->Zip) {
        zip_error_t E;
        zip_error_init_with_code(&E, Codigo);
        Erro = "não foi possível abrir " + Arquivo + " como zip: " + zip_error_strerror(&E);
        zip_error_fini(&E);
        return false;
    }
    std::error_code E;
    // The char8_t cast makes the path be read as UTF-8 on each platform, including Windows, where
    // a plain char path would use the local code page.
    F->TamanhoPacote = std::filesystem::file_size(
        std::filesystem::path(reinterpret_cast<const char8_t*>(Arquivo.c_str())), E);
    // With no known size, the package ratio adds nothing and only its fixed allowance of 4 MiB
    // remains.
    if (E)
        F->TamanhoPacote = 0;
    return F->Carregar(Erro);
}

bool TLeitorXlsx::AbrirMemoria(std::string Dados, std::string& Erro) {
    F = std::make_unique<TDados>(FLimites);
    // The move has to come before data() is taken, because moving a short string changes the
    // address of its bytes. Memoria must not change while Zip is open.
    F->Memoria = std::move(Dados);
    F->TamanhoPacote = F->Memoria.size();
    zip_error_t E;
    zip_error_init(&E);
    // The zero tells libzip that it does not own the buffer, which stays with Memoria.
    zip_source_t* Fonte = zip_source_buffer_create(F->Memoria.data(), F->Memoria.size(), 0, &E);
    if (Fonte)
        F->Zip = zip_open_from_source(Fonte, ZIP_RDONLY, &E);
    if (!F->Zip) {
        Erro = std::string("conteúdo não é um zip válido: ") + zip_error_strerror(&E);
        // Once opened, the zip owns the source; when opening fails, the source still belongs to
        // the caller and has to be freed here.
        if (Fonte)
            zip_source_free(Fonte);
        zip_error_fini(&E);
        return false;
    }
    zip_error_fini(&E);
    return F->Carregar(Erro);
}

std::vector<std::string> TLeitorXlsx::Abas() const {
    std::vector<std::string> R;
    for (const auto& A : F->Abas)
        R.push_back(A.first);
    return R;
}

// The reference points into the current state: the next LerAba replaces its contents, and opening
// another package leaves it dangling.
const std::vector<TMesclaXlsx>& TLeitorXlsx::Mesclas() const {
    return F->Mesclas;
}

bool TLeitorXlsx::EhPlanilha() const {
    return F->Planilha;
}

std::vector<std::string> TLeitorXlsx::Entradas() const {
    std::vector<std::string> R;
    if (!F->Zip)
        return R;
    const zip_int64_t N = zip_get_num_entries(F->Zip, 0);
    for (zip_int64_t I = 0; I < N; ++I)
        if (const char* Nome = zip_get_name(F->Zip, static_cast<zip_uint64_t>(I), 0))
            R.emplace_back(Nome);
    return R;
}

bool TLeitorXlsx::CopiarEntrada(std::string_view Nome, std::ostream& Saida, std::string& Erro) const {
    if (!F->Zip) {
        Erro = "nenhum arquivo aberto";
        return false;
    }
    // LerParte reports success when the receiver stops it, so a failed write is tracked here.
    // Bytes written before a failure stay in Saida.
    bool Escreveu = true;
    bool Ok = F->LerParte(
        Nome,
        [&](const char* D, std::size_t T) {
            Saida.write(D, static_cast<std::streamsize>(T));
            Escreveu = static_cast<bool>(Saida);
            return Escreveu;
        },
        Erro);
    if (Ok && Escreveu) {
        // A buffered stream may only notice a full disk when flushed, so the state is read again
        // afterwards.
        Saida.flush();
        Escreveu = static_cast<bool>(Saida);
    }
    if (Ok && !Escreveu)
        Erro = "erro ao gravar a cópia (disco cheio ou sem permissão)";
    return Ok && Escreveu;
}

bool TLeitorXlsx::LerAba(std::string_view Nome, const TAoLerLinha& AoLer, std::string& Erro,
                         uint32_t LinhasComMescla) {
    // Clearing first keeps the merges of the previous sheet from showing when this call fails
    // early or asks for none.
    F->Mesclas.clear();
    auto It = std::find_if(F->Abas.begin(), F->Abas.end(), [&](const auto& A) { return A.first == Nome; });
    if (It == F->Abas.end()) {
        Erro = "aba não encontrada: " + std::string(Nome);
        return false;
    }
    if (It->second.empty()) {
        Erro = "a aba " + std::string(Nome) + " não aponta para nenhuma parte do pacote";
        return false;
    }
    const std::string Parte = It->second;
    // In the XML the merges follow the rows, so they have to be collected in a pass of their own
    // before the first row is delivered. With LinhasComMescla at zero this pass is skipped and no
    // cell is filled from a merge.
    if (LinhasComMescla > 0 && !F->LerMesclas(Parte, LinhasComMescla, Erro))
        return false;
    const auto& Limites = FLimites;
    const auto& Mesclas = F->Mesclas;
    uint32_t UltimaComMescla = 0;
    for (const auto& M : Mesclas)
        UltimaComMescla = std::max(UltimaComMescla, M.Linha2);
    // One slot for each merge, with the same index as in Mesclas. It holds the top left cell from
    // the merge's first row until its last.
    std::vector<TCelulaXlsx> ValorMescla(Mesclas.size());
    uint64_t BytesMesclas = 0;

    TXml Xml(Limites);
    // The same row object is reused for the whole sheet, so the receiver has to copy whatever it
    // wants to keep after its call.
    TLinhaXlsx Linha;
    TCelulaXlsx Celula;
    std::string Tipo, Valor, Inline;
    bool NaLinha = false, NaCelula = false, NoV = false, NoIs = false, NoT = false, NoF = false;
    int Fonetico = 0;
    int64_t Coluna = -1, ColunaAtual = -1;
    uint32_t NumeroLinha = 0;
    // Largura das linhas para recortar as mesclas: a dimensão declarada e a linha mais larga já vista.
    std::size_t Largura = 0;
    uint64_t BytesLinha = 0, BytesAba = 0, XmlLido = 0;

    auto NaLinhaN = [&] { return " na linha " + std::to_string(NumeroLinha); };
    auto Acrescentar = [&](std::string& Destino, const char* S, int L) {
        if (Destino.size() + static_cast<std::size_t>(L) > Limites.BytesTexto)
            return Xml.Falhar("texto de célula com mais de " + std::to_string(Limites.BytesTexto) + " bytes" +
                              NaLinhaN());
        Destino.append(S, static_cast<std::size_t>(L));
    };
    // Cada célula custa o texto e o lugar na linha; uma linha e a aba toda têm teto.
    auto Custou = [&](uint64_t Bytes) {
        BytesLinha += Bytes;
        BytesAba += Bytes;
        if (BytesLinha > Limites.BytesLinha) {
            Xml.Falhar("linha com mais de " + Mib(Limites.BytesLinha) + " de texto" + NaLinhaN());
            return false;
        }
        // XmlLido already includes the block being parsed. With a ratio of 10 and 1 MiB of XML
        // read, the sheet may deliver 64 + 10 = 74 MiB. This bounds a small sheet that repeats one
        // long shared text in many cells.
        if (BytesAba > BytesTextosAbaSemRazao + Limites.RazaoTextosAba * XmlLido) {
            Xml.Falhar("a aba entrega mais de " + std::to_string(Limites.RazaoTextosAba) +
                       " vezes o seu XML em textos" + NaLinhaN());
            return false;
        }
        return true;
    };
    auto Alargar = [&](std::size_t Tamanho) {
        // Rows only grow here. Going from 2 cells to 5 charges three slots, empty ones included,
        // so sparse rows pay for their gaps. False means the parse has already failed and the
        // caller has to return at once.
        if (Linha.Celulas.size() >= Tamanho)
            return true;
        const uint64_t Novas = Tamanho - Linha.Celulas.size();
        Linha.Celulas.resize(Tamanho);
        return Custou(Novas * CustoPorCelula);
    };
    auto AplicarMesclas = [&]() {
        if (Linha.Numero > UltimaComMescla)
            return;
        // The width carries over from row to row, so a short or empty row inside a merge is still
        // filled as far as the widest row seen or the declared dimension.
        Largura = std::max(Largura, Linha.Celulas.size());
        for (std::size_t K = 0; K < Mesclas.size(); ++K) {
            const auto& M = Mesclas[K];
            if (Linha.Numero < M.Linha1 || Linha.Numero > M.Linha2)
                continue;
            // The value is taken on the merge's first row. If that row is absent or too short, the
            // slot stays empty and the merge fills nothing on any row.
            if (Linha.Numero == M.Linha1 && M.Coluna1 < Linha.Celulas.size()) {
                ValorMescla[K] = Linha.Celulas[M.Coluna1];
                // Overlapping merges may each keep a copy of the same long cell, so the copies
                // have a total of their own apart from the row's.
                BytesMesclas += ValorMescla[K].Texto.size();
                if (BytesMesclas > Limites.BytesLinha)
                    return Xml.Falhar("mesclas com mais de " + Mib(Limites.BytesLinha) + " de texto" +
                                      NaLinhaN());
            }
            // The second test also ensures that Largura is at least 1, so the subtraction below
            // cannot wrap.
            if (ValorMescla[K].Texto.empty() || M.Coluna1 >= Largura)
                continue;
            // Só as colunas que existem: uma mescla A1:XFD64 não cria dezesseis mil células por linha.
            const uint32_t Ate = std::min<uint32_t>(M.Coluna2, static_cast<uint32_t>(Largura - 1));
            if (!Alargar(Ate + 1))
                return;
            for (uint32_t C = M.Coluna1; C <= Ate; ++C)
                if (Linha.Celulas[C].Texto.empty()) {
                    Linha.Celulas[C] = ValorMescla[K];
                    if (!Custou(ValorMescla[K].Texto.size()))
                        return;
                }
        }
    };

    Xml.AoAbrir = [&](std::string_view N, const char** A) {
        if (N == "row") {
            NaLinha = true;
            uint64_t R = 0;
            // After row 3, r="5" gives 5 and a missing r gives 4, while r="3" fails as out of
            // order and r="0" or "abc" as invalid. Row numbers therefore rise strictly, which the
            // merge handling depends on.
            const char* Ref = Atributo(A, "r");
            if (Ref && LerNumero(Ref, MaxLinhas, R) && R > NumeroLinha)
                NumeroLinha = static_cast<uint32_t>(R);
            else if (Ref && LerNumero(Ref, MaxLinhas, R) && R > 0)
                // Linhas repetidas ou fora de ordem: cada uma seria uma linha nova a guardar.
                return Xml.Falhar("linha " + std::string(Ref) + " depois da linha " +
                                  std::to_string(NumeroLinha) + " (as linhas vêm em ordem crescente)");
            else if (Ref || NumeroLinha >= MaxLinhas)
                return Xml.Falhar("número de linha inválido depois da linha " + std::to_string(NumeroLinha));
            else
                ++NumeroLinha;
            Linha.Numero = NumeroLinha;
            Linha.Celulas.clear();
            ColunaAtual = -1;
            BytesLinha = 0;
        } else if (N == "c" && NaLinha) {
            NaCelula = true;
            const char* Ref = Atributo(A, "r");
            const char* T = Atributo(A, "t");
            Tipo = T ? T : "";
            Valor.clear();
            Inline.clear();
            // A cell without a reference takes the column after the previous cell, and the reset
            // to -1 at each row makes the first one column 0. After C5, a cell with no reference
            // is D5.
            Coluna = Ref ? ColunaDaReferencia(Ref) : ColunaAtual + 1;
            if (Coluna < 0 || Coluna >= MaxColunas)
                return Xml.Falhar("referência de célula inválida" + NaLinhaN());
            ColunaAtual = Coluna;
        } else if (NaCelula) {
            if (N == "v")
                NoV = true;
            else if (N == "f")
                NoF = true;
            else if (N == "is")
                NoIs = true;
            else if (N == "rPh")
                ++Fonetico;
            else if (N == "t")
                NoT = true;
        } else if (N == "dimension") {
            const char* Ref = Atributo(A, "ref");
            const std::string_view R = Ref ? Ref : "";
            // Only the right corner matters: "A1:F200" gives index 5 and so a width of 6. A
            // missing or malformed dimension leaves the width to be learnt from the rows.
            const auto Dois = R.find(':');
            const int32_t Ultima =
                ColunaDaReferencia(Dois == std::string_view::npos ? R : R.substr(Dois + 1));
            if (Ultima >= 0)
                Largura = std::min<std::size_t>(static_cast<std::size_t>(Ultima) + 1, Limites.ColunasLinha);
        }
    };
    Xml.AoTexto = [&](const char* S, int L) {
        if (NoV)
            Acrescentar(Valor, S, L);
        else if (NoF)
            Acrescentar(Celula.Formula, S, L);
        else if (NoIs && NoT && Fonetico == 0)
            Acrescentar(Inline, S, L);
    };
    Xml.AoFechar = [&](std::string_view N) {
        if (N == "v") {
            NoV = false;
        } else if (N == "f") {
            NoF = false;
        } else if (N == "is") {
            NoIs = false;
        } else if (N == "rPh") {
            --Fonetico;
        } else if (N == "t") {
            NoT = false;
        } else if (N == "c" && NaCelula) {
            NaCelula = false;
            Celula.Numerica = false;
            if (Tipo == "s") {
                uint64_t Indice = 0;
                // An empty value, a non-number or an index past the list fails the whole sheet.
                // The test also protects Texto, which does not check its index.
                if (!LerNumero(Valor, UINT32_MAX, Indice) || Indice >= F->FimTextos.size())
                    return Xml.Falhar("índice de texto compartilhado fora do intervalo na célula " +
                                      NomeColuna(static_cast<uint32_t>(Coluna)) +
                                      std::to_string(NumeroLinha));
                Celula.Texto = F->Texto(Indice);
            } else if (Tipo == "inlineStr") {
                Celula.Texto = Inline;
            } else if (Tipo == "str" || Tipo == "e" || Tipo == "d" || Tipo == "b") {
                Celula.Texto = Valor;
            } else {
                Celula.Texto = Valor;
                // No type, "n" or an unknown type lands here. An empty cell, such as one with only
                // a style, is not marked as numeric.
                Celula.Numerica = !Valor.empty();
            }
            const auto C = static_cast<std::size_t>(Coluna);
            if (C >= Limites.ColunasLinha) {
                // Vazia além da última coluna aceita não muda nada (nem a fórmula dela passa para a próxima
                // célula); com valor, a linha teria de ir até lá.
                if (Celula.Texto.empty()) {
                    Celula = {};
                    return;
                }
                return Xml.Falhar("célula " + NomeColuna(static_cast<uint32_t>(C)) +
                                  std::to_string(NumeroLinha) + " além da coluna " +
                                  NomeColuna(Limites.ColunasLinha - 1));
            }
            if (!Alargar(C + 1) || !Custou(Celula.Texto.size()))
                return;
            // Cells go to their own column, whatever their order in the XML, and a repeated
            // reference replaces the earlier cell. The reset after it keeps this cell's formula
            // out of the next one.
            Linha.Celulas[C] = std::move(Celula);
            Celula = {};
        } else if (N == "row" && NaLinha) {
            NaLinha = false;
            // Merges are applied once the row is complete, since the first row supplies the value
            // that is copied. They may fail the parse, and then the row is not delivered.
            AplicarMesclas();
            if (Xml.Parado())
                return;
            // A false from the receiver stops without an error, so LerAba returns true and the
            // rest of the part is not read.
            if (!AoLer(Linha))
                Xml.Parar();
        }
    };
    // No Existe is passed, so a tab whose part is absent is an error here, unlike absent
    // relationships or shared strings.
    if (!F->AnalisarParte(Parte, Xml, Erro, nullptr, 0, &XmlLido))
        return false;
    return true;
}
