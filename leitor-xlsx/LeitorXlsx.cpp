#include "LeitorXlsx.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>

namespace {

constexpr uint32_t MaxColunas = 16384;  // XFD, a última coluna do formato
constexpr uint32_t MaxLinhas = 1048576; // a última linha do formato
constexpr std::size_t MaxTextoCelula = 1 << 20;
constexpr std::size_t MaxTextosCompartilhados = std::size_t(512) << 20;
constexpr std::size_t MaxMesclas = 100000;
constexpr std::size_t TamanhoBloco = 64 * 1024;

// Nome sem o prefixo do espaço de nomes: "x:row" e "row" são o mesmo elemento.
std::string_view NomeLocal(const char* Nome) {
    std::string_view N(Nome);
    auto P = N.rfind(':');
    return P == std::string_view::npos ? N : N.substr(P + 1);
}

const char* Atributo(const char** Atributos, std::string_view Nome) {
    for (int I = 0; Atributos[I]; I += 2)
        if (NomeLocal(Atributos[I]) == Nome)
            return Atributos[I + 1];
    return nullptr;
}

// Analisador XML em fluxo com os manipuladores como funções; recusa DTD (nenhuma parte OOXML tem).
class TXml {
public:
    std::function<void(std::string_view, const char**)> AoAbrir;
    std::function<void(std::string_view)> AoFechar;
    std::function<void(const char*, int)> AoTexto;

    TXml() : FP(XML_ParserCreate("UTF-8")) {
        XML_SetUserData(FP, this);
        XML_SetElementHandler(
            FP,
            [](void* U, const char* N, const char** A) {
                auto* X = static_cast<TXml*>(U);
                if (X->AoAbrir && !X->Parado())
                    X->AoAbrir(NomeLocal(N), A);
            },
            [](void* U, const char* N) {
                auto* X = static_cast<TXml*>(U);
                if (X->AoFechar && !X->Parado())
                    X->AoFechar(NomeLocal(N));
            });
        XML_SetCharacterDataHandler(FP, [](void* U, const char* S, int L) {
            auto* X = static_cast<TXml*>(U);
            if (X->AoTexto && !X->Parado())
                X->AoTexto(S, L);
        });
        XML_SetStartDoctypeDeclHandler(FP, [](void* U, const char*, const char*, const char*, int) {
            static_cast<TXml*>(U)->Falhar("declaração de tipo de documento (DTD) não é aceita");
        });
    }
    ~TXml() { XML_ParserFree(FP); }
    TXml(const TXml&) = delete;
    TXml& operator=(const TXml&) = delete;

    // Para a análise com erro.
    void Falhar(std::string Mensagem) {
        if (FErro.empty())
            FErro = std::move(Mensagem);
        Parar();
    }
    // Para a análise sem erro (quem lê as linhas pediu).
    void Parar() {
        if (!FParado) {
            FParado = true;
            XML_StopParser(FP, XML_FALSE);
        }
    }
    bool Parado() const { return FParado; }
    const std::string& Erro() const { return FErro; }

    // Falso quando o XML é inválido ou alguém chamou Falhar; parar sem erro devolve verdadeiro.
    bool Analisar(const char* Dados, std::size_t Tamanho, bool Final) {
        if (FParado)
            return FErro.empty();
        if (XML_Parse(FP, Dados, static_cast<int>(Tamanho), Final) == XML_STATUS_ERROR) {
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
    XML_Parser FP;
    bool FParado = false;
    std::string FErro;
};

// Caminho de parte resolvido contra a pasta da parte de origem; ".." nunca sobe além da raiz do pacote.
std::string ResolverParte(std::string_view Pasta, std::string_view Alvo) {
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

std::string PastaDe(std::string_view Parte) {
    auto P = Parte.rfind('/');
    return P == std::string_view::npos ? std::string() : std::string(Parte.substr(0, P));
}

bool TerminaCom(std::string_view T, std::string_view Fim) {
    return T.size() >= Fim.size() && T.substr(T.size() - Fim.size()) == Fim;
}

bool LerNumero(std::string_view T, uint64_t Maximo, uint64_t& Valor) {
    if (T.empty() || T.size() > 19)
        return false;
    Valor = 0;
    for (char C : T) {
        if (C < '0' || C > '9')
            return false;
        Valor = Valor * 10 + static_cast<uint64_t>(C - '0');
    }
    return Valor <= Maximo;
}

} // namespace

int32_t ColunaDaReferencia(std::string_view Ref, uint32_t* Linha) {
    std::size_t I = 0;
    uint32_t Coluna = 0;
    while (I < Ref.size() && Ref[I] >= 'A' && Ref[I] <= 'Z' && I < 3) {
        Coluna = Coluna * 26 + static_cast<uint32_t>(Ref[I] - 'A' + 1);
        ++I;
    }
    if (I == 0 || Coluna > MaxColunas)
        return -1;
    uint64_t L = 0;
    if (I < Ref.size()) {
        if (!LerNumero(Ref.substr(I), MaxLinhas, L) || L == 0)
            return -1;
    }
    if (Linha)
        *Linha = static_cast<uint32_t>(L);
    return static_cast<int32_t>(Coluna - 1);
}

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
    zip_t* Zip = nullptr;
    std::string Memoria; // o conteúdo, quando aberto da memória: a libzip lê dele
    std::vector<std::pair<std::string, std::string>> Abas; // nome, parte
    std::vector<std::string> Textos;
    std::vector<TMesclaXlsx> Mesclas;
    bool Planilha = false;

    ~TDados() {
        if (Zip)
            zip_discard(Zip);
    }

    // Entrega o conteúdo descomprimido da parte em blocos; falso com a mensagem quando falha.
    bool LerParte(std::string_view Nome, const std::function<bool(const char*, std::size_t)>& AoLer,
                  std::string& Erro, bool* Existe = nullptr) const {
        const std::string N(Nome);
        zip_int64_t Indice = zip_name_locate(Zip, N.c_str(), ZIP_FL_NOCASE);
        if (Existe)
            *Existe = Indice >= 0;
        if (Indice < 0) {
            Erro = "parte ausente no pacote: " + N;
            return false;
        }
        zip_file_t* Arq = zip_fopen_index(Zip, static_cast<zip_uint64_t>(Indice), 0);
        if (!Arq) {
            Erro = "não foi possível abrir a parte " + N + ": " + zip_strerror(Zip);
            return false;
        }
        std::vector<char> Bloco(TamanhoBloco);
        bool Ok = true;
        for (;;) {
            zip_int64_t Lidos = zip_fread(Arq, Bloco.data(), Bloco.size());
            if (Lidos < 0) {
                Erro = "erro ao descomprimir a parte " + N + ": " + zip_file_strerror(Arq);
                Ok = false;
                break;
            }
            if (!AoLer(Bloco.data(), static_cast<std::size_t>(Lidos)) || Lidos == 0)
                break;
        }
        zip_fclose(Arq);
        return Ok;
    }

    // Analisa uma parte XML inteira com o analisador dado.
    bool AnalisarParte(std::string_view Nome, TXml& Xml, std::string& Erro, bool* Existe = nullptr) const {
        std::string ErroZip;
        bool Ok = LerParte(
            Nome, [&](const char* D, std::size_t T) { return Xml.Analisar(D, T, T == 0) && !Xml.Parado(); },
            ErroZip, Existe);
        if (!Ok) {
            Erro = ErroZip;
            return false;
        }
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
        const std::string Base =
            Pasta.empty() ? std::string(Parte) : std::string(Parte.substr(Pasta.size() + 1));
        const std::string Arquivo = (Pasta.empty() ? "" : Pasta + "/") + "_rels/" + Base + ".rels";
        TXml Xml;
        Xml.AoAbrir = [&](std::string_view N, const char** A) {
            if (N != "Relationship")
                return;
            const char* Id = Atributo(A, "Id");
            const char* Tipo = Atributo(A, "Type");
            const char* Alvo = Atributo(A, "Target");
            const char* Modo = Atributo(A, "TargetMode");
            if (Id && Alvo && !(Modo && std::string_view(Modo) == "External"))
                Relacoes[Id] = {Tipo ? Tipo : "", ResolverParte(Pasta, Alvo)};
        };
        bool Existe = false;
        if (!AnalisarParte(Arquivo, Xml, Erro, &Existe))
            return !Existe; // sem relações não é erro; relações ilegíveis são
        return true;
    }

    bool Carregar(std::string& Erro) {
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
        TXml Xml;
        Xml.AoAbrir = [&](std::string_view N, const char** A) {
            if (N != "sheet")
                return;
            const char* Nome = Atributo(A, "name");
            const char* Id = Atributo(A, "id");
            if (!Nome)
                return;
            auto It = Id ? Relacoes.find(Id) : Relacoes.end();
            Abas.emplace_back(Nome, It == Relacoes.end() ? std::string() : It->second.second);
        };
        if (!AnalisarParte(Pasta, Xml, Erro))
            return false;

        std::string Compartilhados;
        for (const auto& [Id, R] : Relacoes)
            if (TerminaCom(R.first, "/sharedStrings"))
                Compartilhados = R.second;
        if (Compartilhados.empty())
            return true;
        return LerTextos(Compartilhados, Erro);
    }

    bool LerTextos(const std::string& Parte, std::string& Erro) {
        TXml Xml;
        std::string Atual;
        int Fonetico = 0; // <rPh>: leitura fonética, não faz parte do texto
        bool NoT = false, NoSi = false;
        std::size_t Total = 0;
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
                Total += Atual.size();
                if (Total > MaxTextosCompartilhados)
                    return Xml.Falhar("textos compartilhados grandes demais");
                Textos.push_back(Atual);
            } else if (N == "rPh") {
                --Fonetico;
            } else if (N == "t") {
                NoT = false;
            }
        };
        Xml.AoTexto = [&](const char* S, int L) {
            if (NoSi && NoT && Fonetico == 0) {
                if (Atual.size() + static_cast<std::size_t>(L) > MaxTextoCelula)
                    return Xml.Falhar("texto compartilhado grande demais");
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
        std::string Buffer;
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
                    const char Aspas = Tag[R + 4];
                    std::size_t F = Tag.find(Aspas, R + 5);
                    if (F != std::string_view::npos)
                        Registrar(Tag.substr(R + 5, F - R - 5), Limite);
                }
                Pos = Feito = Fim + 1;
            }
            if (Final)
                Buffer.clear();
            else
                Buffer.erase(0, std::max(Feito, Buffer.size() > 16 ? Buffer.size() - 16 : 0));
        };
        return LerParte(
            Parte,
            [&](const char* D, std::size_t T) {
                Buffer.append(D, T);
                Processar(T == 0);
                return Buffer.size() < MaxTextoCelula; // uma marca aberta sem fim não cresce sem limite
            },
            Erro);
    }

    void Registrar(std::string_view Ref, uint32_t Limite) {
        auto Dois = Ref.find(':');
        uint32_t L1 = 0, L2 = 0;
        int32_t C1 = ColunaDaReferencia(Ref.substr(0, Dois), &L1);
        int32_t C2 = Dois == std::string_view::npos ? C1 : ColunaDaReferencia(Ref.substr(Dois + 1), &L2);
        if (Dois == std::string_view::npos)
            L2 = L1;
        if (C1 < 0 || C2 < 0 || L1 == 0 || L2 == 0 || L1 > Limite || Mesclas.size() >= MaxMesclas)
            return;
        TMesclaXlsx M;
        M.Linha1 = std::min(L1, L2);
        M.Linha2 = std::min(std::max(L1, L2), M.Linha1 + Limite); // só o que um cabeçalho pode cobrir
        M.Coluna1 = static_cast<uint32_t>(std::min(C1, C2));
        M.Coluna2 = static_cast<uint32_t>(std::max(C1, C2));
        Mesclas.push_back(M);
    }
};

TLeitorXlsx::TLeitorXlsx() : F(std::make_unique<TDados>()) {}
TLeitorXlsx::~TLeitorXlsx() = default;

bool TLeitorXlsx::Abrir(const std::string& Arquivo, std::string& Erro) {
    F = std::make_unique<TDados>();
    int Codigo = 0;
    F->Zip = zip_open(Arquivo.c_str(), ZIP_RDONLY, &Codigo);
    if (!F->Zip) {
        zip_error_t E;
        zip_error_init_with_code(&E, Codigo);
        Erro = "não foi possível abrir " + Arquivo + " como zip: " + zip_error_strerror(&E);
        zip_error_fini(&E);
        return false;
    }
    return F->Carregar(Erro);
}

bool TLeitorXlsx::AbrirMemoria(std::string Dados, std::string& Erro) {
    F = std::make_unique<TDados>();
    F->Memoria = std::move(Dados);
    zip_error_t E;
    zip_error_init(&E);
    zip_source_t* Fonte = zip_source_buffer_create(F->Memoria.data(), F->Memoria.size(), 0, &E);
    if (Fonte)
        F->Zip = zip_open_from_source(Fonte, ZIP_RDONLY, &E);
    if (!F->Zip) {
        Erro = std::string("conteúdo não é um zip válido: ") + zip_error_strerror(&E);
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
        Saida.flush();
        Escreveu = static_cast<bool>(Saida);
    }
    if (Ok && !Escreveu)
        Erro = "erro ao gravar a cópia (disco cheio ou sem permissão)";
    return Ok && Escreveu;
}

bool TLeitorXlsx::LerAba(std::string_view Nome, const TAoLerLinha& AoLer, std::string& Erro,
                         uint32_t LinhasComMescla) {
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
    if (LinhasComMescla > 0 && !F->LerMesclas(Parte, LinhasComMescla, Erro))
        return false;
    const auto& Mesclas = F->Mesclas;
    uint32_t UltimaComMescla = 0;
    for (const auto& M : Mesclas)
        UltimaComMescla = std::max(UltimaComMescla, M.Linha2);
    std::vector<TCelulaXlsx> ValorMescla(Mesclas.size());

    TXml Xml;
    TLinhaXlsx Linha;
    TCelulaXlsx Celula;
    std::string Tipo, Valor, Inline;
    bool NaLinha = false, NaCelula = false, NoV = false, NoIs = false, NoT = false, NoF = false;
    int Fonetico = 0;
    int64_t Coluna = -1, ColunaAtual = -1;
    uint32_t NumeroLinha = 0;

    auto Acrescentar = [&](std::string& Destino, const char* S, int L) {
        if (Destino.size() + static_cast<std::size_t>(L) > MaxTextoCelula)
            return Xml.Falhar("texto de célula grande demais na linha " + std::to_string(NumeroLinha));
        Destino.append(S, static_cast<std::size_t>(L));
    };
    auto AplicarMesclas = [&]() {
        if (Linha.Numero > UltimaComMescla)
            return;
        for (std::size_t K = 0; K < Mesclas.size(); ++K) {
            const auto& M = Mesclas[K];
            if (Linha.Numero < M.Linha1 || Linha.Numero > M.Linha2)
                continue;
            if (Linha.Numero == M.Linha1 && M.Coluna1 < Linha.Celulas.size())
                ValorMescla[K] = Linha.Celulas[M.Coluna1];
            if (ValorMescla[K].Texto.empty())
                continue;
            if (Linha.Celulas.size() <= M.Coluna2)
                Linha.Celulas.resize(M.Coluna2 + 1);
            for (uint32_t C = M.Coluna1; C <= M.Coluna2; ++C)
                if (Linha.Celulas[C].Texto.empty())
                    Linha.Celulas[C] = ValorMescla[K];
        }
    };

    Xml.AoAbrir = [&](std::string_view N, const char** A) {
        if (N == "row") {
            NaLinha = true;
            uint64_t R = 0;
            const char* Ref = Atributo(A, "r");
            if (Ref && LerNumero(Ref, MaxLinhas, R) && R > 0)
                NumeroLinha = static_cast<uint32_t>(R);
            else if (Ref || NumeroLinha >= MaxLinhas)
                return Xml.Falhar("número de linha inválido depois da linha " + std::to_string(NumeroLinha));
            else
                ++NumeroLinha;
            Linha.Numero = NumeroLinha;
            Linha.Celulas.clear();
            ColunaAtual = -1;
        } else if (N == "c" && NaLinha) {
            NaCelula = true;
            const char* Ref = Atributo(A, "r");
            const char* T = Atributo(A, "t");
            Tipo = T ? T : "";
            Valor.clear();
            Inline.clear();
            Coluna = Ref ? ColunaDaReferencia(Ref) : ColunaAtual + 1;
            if (Coluna < 0 || Coluna >= MaxColunas)
                return Xml.Falhar("referência de célula inválida na linha " + std::to_string(NumeroLinha));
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
                if (!LerNumero(Valor, UINT32_MAX, Indice) || Indice >= F->Textos.size())
                    return Xml.Falhar("índice de texto compartilhado fora do intervalo na célula " +
                                      NomeColuna(static_cast<uint32_t>(Coluna)) +
                                      std::to_string(NumeroLinha));
                Celula.Texto = F->Textos[Indice];
            } else if (Tipo == "inlineStr") {
                Celula.Texto = Inline;
            } else if (Tipo == "str" || Tipo == "e" || Tipo == "d" || Tipo == "b") {
                Celula.Texto = Valor;
            } else {
                Celula.Texto = Valor;
                Celula.Numerica = !Valor.empty();
            }
            const auto C = static_cast<std::size_t>(Coluna);
            if (Linha.Celulas.size() <= C)
                Linha.Celulas.resize(C + 1);
            Linha.Celulas[C] = std::move(Celula);
            Celula = {};
        } else if (N == "row" && NaLinha) {
            NaLinha = false;
            AplicarMesclas();
            if (!AoLer(Linha))
                Xml.Parar();
        }
    };
    if (!F->AnalisarParte(Parte, Xml, Erro))
        return false;
    return true;
}
