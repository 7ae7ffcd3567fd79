// The yardstick of the headless start (scripts/bench-start): a program linked with every library
// the game links, that does nothing but return. What it costs is the loader's share of a start,
// which no change in the game can remove.
int main() {
    return 0;
}
