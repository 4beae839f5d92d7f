#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <vector>

// A Bloom filter over addresses: "certainly never added" or "perhaps".
// The crawl asks it before the store's lookups, so most new addresses cost
// a hash instead of queries that would also pull the queued writes onto the
// event loop's thread. It grows by adding layers of twice the size, each
// kept at about one wrong "perhaps" in 300, so it never needs the store
// read again. Nothing is ever taken out: a "perhaps" for an address gone
// since only costs the lookup it would have cost anyway.
class AddressFilter
{
public:
    void add(QByteArrayView address);
    bool mayHold(QByteArrayView address) const;
    void clear();
    std::size_t count() const { return m_count; }

private:
    struct Layer
    {
        std::vector<std::uint64_t> words;
        std::size_t capacity = 0;
        std::size_t count = 0;
    };
    struct Probe
    {
        std::uint64_t first;
        std::uint64_t step;
    };
    static Probe probeOf(QByteArrayView address);
    // The k-th bit of the layer an address's probe stands for.
    static std::uint64_t bitAt(const Layer &layer, Probe probe, int k);
    static bool layerHolds(const Layer &layer, Probe probe);

    std::vector<Layer> m_layers;
    std::size_t m_count = 0;
};
