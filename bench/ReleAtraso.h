#pragma once
// Relé TCP em 127.0.0.1 para medir como numa linha de verdade: repassa cada conexão a uma porta alvo,
// segura cada pedaço AtrasoMs em cada sentido (ida e volta = 2 × AtrasoMs) e conta as conexões.

#include <memory>

class TReleAtraso {
public:
    TReleAtraso(int PortaAlvo, int AtrasoMs);
    ~TReleAtraso();
    TReleAtraso(const TReleAtraso&) = delete;
    TReleAtraso& operator=(const TReleAtraso&) = delete;

    int Porta() const;
    int Conexoes() const; // aceitas desde o início

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};
