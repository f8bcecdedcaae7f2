#pragma once
// The one source of current bid and ask prices for every product. Every new price is announced
// through the Quote signal; the order engine and the quote server both listen to it.
// (Fixed prices until moved; the random walk comes with the quote feed.)
#include <QObject>
#include <cstdint>
#include <map>
#include <string>

#include "model/UQuoteRecord.h"

class TProducts;

class TMarketPrices : public QObject {
  Q_OBJECT

 public:
  // Starts every product at its stored bid and ask.
  TMarketPrices(const TProducts& products, std::uint32_t seed, QObject* parent = nullptr);

  // The current prices; false for an unknown symbol (any case).
  bool Price(const std::string& symbol, double& bid, double& ask) const;
  // Moves the bid (the ask keeps its spread) and announces the new price.
  void SetPrice(const std::string& symbol, double bid);
  void MovePrice(const std::string& symbol, double delta);

  void Pause() { paused_ = true; }
  void Resume() { paused_ = false; }
  bool Paused() const { return paused_; }
  void Start(double quotesPerSecondPerProduct) { quotesPerSecond_ = quotesPerSecondPerProduct; }

 signals:
  void Quote(const TQuoteRecord& quote);

 private:
  struct TPrice {
    std::string Symbol;
    double Bid = 0.0;
    double Spread = 0.0;
    int Digits = 4;
    double High = 0.0;
    double Low = 0.0;
  };
  TPrice* Find(const std::string& symbol);
  const TPrice* Find(const std::string& symbol) const;

  std::map<std::string, TPrice> prices_;  // by upper-case symbol
  std::uint32_t seed_;
  double quotesPerSecond_ = 0.0;
  bool paused_ = false;
};
