import { formatPrice } from "../util/money";

export function PriceTag({ cents }: { cents: number }) {
  return <span className="price">{formatPrice(cents)}</span>;
}
