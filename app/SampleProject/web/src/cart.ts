import { CartLine } from "./api";
import { sumCents, formatPrice } from "./util/money";

export class Cart {
  constructor(private lines: CartLine[]) {}

  totalCents(): number {
    return sumCents(this.lines.map((line) => line.cents * line.quantity));
  }

  summary(): string {
    return formatPrice(this.totalCents());
  }
}
